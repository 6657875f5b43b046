/*
 * Turns SIGTERM and SIGINT into a Qt signal through a self-pipe. The handler writes the signal
 * number as one byte to the write end. A QSocketNotifier on the read end wakes the event loop, and
 * Drain emits Requested once per byte. The pipe, the previous handlers and the ownership flag live
 * at file scope and are shared by every instance.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace lmt {

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_taken{false};
struct sigaction g_previousTerm {};
struct sigaction g_previousInt {};

void OnSignal(int sig) {
    // The write can change errno under the interrupted code, so the handler restores it.
    const int saved = errno;
    const char byte = char(sig);
    // Non-blocking: with the pipe full, the event loop has enough to wake for.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void ClosePipe() {
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // The atomic exchange claims ownership. A second instance keeps a null notifier, so
    // Installed() is false and its destructor restores nothing.
    if (g_taken.exchange(true))
        return; // another instance owns the handlers
    if (::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        g_taken = false;
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &g_previousTerm) != 0) {
        ClosePipe();
        g_taken = false;
        return;
    }
    if (::sigaction(SIGINT, &action, &g_previousInt) != 0) {
        ::sigaction(SIGTERM, &g_previousTerm, nullptr);
        ClosePipe();
        g_taken = false;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::Drain);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_)
        return;
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    ::sigaction(SIGINT, &g_previousInt, nullptr);
    // The notifier goes before the pipe closes, so it never watches a closed descriptor.
    notifier_.reset();
    ClosePipe();
    g_taken = false;
}

void TerminationSignals::Drain() {
    char byte = 0;
    for (;;) {
        const ssize_t n = ::read(g_pipe[0], &byte, 1);
        if (n == 1) {
            Q_EMIT Requested(int(static_cast<unsigned char>(byte)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return; // empty (EAGAIN)
    }
}

} // namespace lmt
