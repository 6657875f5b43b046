#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace lmt {

// The one place that waits inside the event loop: runs a nested loop until the
// signal arrives (and check(), if given, holds) or the time-out passes.
// Returns true when the signal came in time. Use it only where a caller truly
// must block (tests, lmtctl, batch mode); windows use signals and states.
template <typename Sender, typename Signal>
bool WaitForSignal(const Sender* sender, Signal signal, int timeoutMs,
                   const std::function<bool()>& check = {}) {
    if (check && check())
        return true;
    QEventLoop loop;
    bool arrived = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto conn = QObject::connect(sender, signal, &loop, [&] {
        if (!check || check()) {
            arrived = true;
            loop.quit();
        }
    });
    timer.start(timeoutMs);
    loop.exec();
    QObject::disconnect(conn);
    return arrived;
}

} // namespace lmt
