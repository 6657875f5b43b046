/*
 * Logs a ClientCore in to the local lmtserver and waits for the limiter behind it. It makes up to
 * 50 connect attempts of up to 1 s each, then queues up to 50 Alive commands of up to 300 ms each
 * until a limiter is present, then waits up to 3 s for its serial number; on failure it prints the
 * reason and returns false.
 */
#include "CoreLogin.h"

#include <Commands.h>
#include <Wait.h>

#include <cstdio>

namespace lmt::bench {

using client::ClientCore;

bool LogInAndWaitForLimiter(ClientCore& core) {
    bool in = false;
    for (int i = 0; i < 50 && !in; ++i) {
        core.Connect(QStringLiteral("127.0.0.1"));
        in = WaitForSignal(&core, &ClientCore::LoginAccepted, 1000);
        if (!in) {
            core.Disconnect();
            WaitForSignal(&core, &ClientCore::Disconnected, 100);
        }
    }
    if (!in) {
        std::fprintf(stderr, "no login at lmtserver\n");
        return false;
    }
    for (int i = 0; i < 50 && !core.LimiterPresent(); ++i) {
        core.QueueCommand(Cmd::Alive);
        WaitForSignal(&core, &ClientCore::MessageArrived, 300,
                      [&] { return core.LimiterPresent(); });
    }
    if (!core.LimiterPresent() ||
        !WaitForSignal(&core, &ClientCore::SerialNumberArrived, 3000,
                       [&] { return core.Device().serialNumber.has_value(); })) {
        std::fprintf(stderr, "the limiter did not answer\n");
        return false;
    }
    return true;
}

} // namespace lmt::bench
