/*
 * Routes SIGTERM and SIGINT to the Qt event loop through a process-wide pipe: OnSignal writes the
 * signal number as one byte, and after Install a QSocketNotifier on the read end emits Terminate
 * for each byte read.
 */
#include "SignalPipe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace lmt::sim {

namespace {
int g_pipe[2] = {-1, -1};

void OnSignal(int sig) {
    // write can change errno while the interrupted code may still be reading it, so the old value
    // is put back.
    const int saved = errno;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}
} // namespace

SignalPipe::SignalPipe(QObject* parent) : QObject(parent) {}

SignalPipe::~SignalPipe() {
    notifier_.reset();
    if (g_pipe[0] >= 0) {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

bool SignalPipe::Install() {
    if (::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // The read end is non-blocking, so this loop drains every pending byte and signals that
        // arrive together each emit Terminate.
        while (::read(g_pipe[0], &byte, 1) == 1)
            emit Terminate(int(byte));
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace lmt::sim
