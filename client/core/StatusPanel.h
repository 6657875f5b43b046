#pragma once

#include <cstddef>

namespace lmt::client {

// The four panels of the main window's status bar, left to right.
enum class StatusPanel {
    Connection, // not connected, connecting, negotiating, connected, failed
    Server,     // the server's rights for us
    Device,     // what the limiter or display unit reports, or that none answers
    Activity,   // "Working..." while the server has our requests queued
};
inline constexpr int StatusPanelCount = 4;

inline constexpr size_t Index(StatusPanel panel) {
    return size_t(panel);
}

} // namespace lmt::client
