#pragma once

namespace lmt::client {

// Where the connection to the server stands.
enum class ConnectionPhase {
    Idle,        // no connection: at start, after Disconnect or a failed connect
    Connecting,  // Connect was chosen, the socket is not up yet
    Negotiating, // the socket is up, the server has not welcomed us yet
    LoggedIn,    // "Welcome!"
    Refused,     // the server turned us down; it closes the connection
    Closing,     // Disconnect waits for the server's queue to run empty
};

// Which device answered last ("8A" the limiter, "95" the display unit); a
// device that stops answering keeps its menu until the connection changes.
enum class AnsweringDevice { None, Limiter, Display };

// Everything the client core knows about its connection, in one place: the
// core changes it only as a whole and says so (FactsChanged). The menus follow
// the first three; the rest is what the core acts on.
struct ConnectionFacts {
    ConnectionPhase phase = ConnectionPhase::Idle;
    bool socketOpen = false; // one TCP connection at a time: no Communications while open
    AnsweringDevice device = AnsweringDevice::None;

    // A limiter (8A) or the display unit (95) answered since the connection
    // began or the presence watchdog last expired: requests go to it. Unlike
    // `device`, this is forgotten when the device falls silent.
    bool limiterPresent = false;
    bool displayPresent = false;
    bool serverBusy = false;     // the last "FDS" line had slots in use
    bool waitingForIdle = false; // Disconnect waits for the server's queue to run empty
    bool refused = false;        // the server turned the last connection down
    bool coverMuted = false;     // the last status report said the cover is open
    bool serviceMode = false;    // the service dialog switched service mode on

    // "Welcome!" came and the connection has not ended or been refused since.
    bool LoggedIn() const { return phase == ConnectionPhase::LoggedIn; }
    bool DevicePresent() const { return limiterPresent || displayPresent; }

    bool operator==(const ConnectionFacts&) const = default;
};

// Which menu commands the connection state allows.
struct MenuState {
    bool connect = true;
    bool disconnect = false;
    bool communications = true;
    bool lmt = false;
    bool display = false;
    bool lmtLanguage = false; // "Set LMT Language": its writes need a limiter
    bool operator==(const MenuState&) const = default;
};

// The one place the menus are derived from the connection.
MenuState MenuStateFor(const ConnectionFacts& facts);

} // namespace lmt::client
