/*
 * Derives the enabled menu commands from the connection facts; Closing still counts as connected,
 * so Disconnect stays available while the server's queue drains.
 */
#include <core/MenuState.h>

namespace lmt::client {

MenuState MenuStateFor(const ConnectionFacts& facts) {
    const bool connected =
        facts.phase == ConnectionPhase::LoggedIn || facts.phase == ConnectionPhase::Closing;
    MenuState m;
    m.connect = !connected;
    m.disconnect = connected;
    m.communications = !facts.socketOpen;
    m.lmt = facts.device == AnsweringDevice::Limiter;
    m.display = facts.device == AnsweringDevice::Display;
    m.lmtLanguage = facts.device == AnsweringDevice::Limiter;
    return m;
}

} // namespace lmt::client
