#include "HeadlessConsole.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace lmt::server {

HeadlessConsole::HeadlessConsole(MonitorHub& monitors, int level, FILE* out, QObject* parent)
    : QObject(parent), monitors_(monitors), level_(level), out_(out) {
    monitors_.SetNetworkLevel(level);
    connect(&monitors_, &MonitorHub::LineAdded, this, &HeadlessConsole::OnLine);
}

void HeadlessConsole::OnLine(MonitorKind, int level, const QString& raw) {
    if (level > level_)
        return;
    const QByteArray text = (QString::number(level) + QLatin1Char(' ') + monitors_.Shown(raw)).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

namespace {
int g_signalFds[2] = {-1, -1};

void OnSignal(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFds[0], &b, 1);
}
} // namespace

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return;
    notifier_ = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char b = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalFds[1], &b, 1);
        Q_EMIT Requested();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

ShutdownSignals::~ShutdownSignals() {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    delete notifier_;
    notifier_ = nullptr;
    for (int& fd : g_signalFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace lmt::server
