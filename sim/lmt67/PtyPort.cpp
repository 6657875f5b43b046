/*
 * Runs the device end of a pseudo-terminal. Open creates and unlocks it, sets the line raw, and
 * watches the master so input leaves through Received. When unpaced, Send writes at once.
 * Otherwise it queues bytes that SendDue releases at the baud rate, re-arming a single-shot timer
 * for each next character. Send and SendDue share the queue, the burst clock and the count sent in
 * the burst.
 */
#include "PtyPort.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Nobody reads a line faster than it can carry; beyond this, output is dropped.
constexpr qsizetype MaxQueued = 64 * 1024;
} // namespace

PtyPort::PtyPort(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PtyPort::SendDue);
}

// The notifier is deleted first so it no longer watches master_ once that descriptor is closed.
PtyPort::~PtyPort() {
    delete notifier_;
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool PtyPort::Open(QString* error) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const char* name = ::ptsname(master_);
    if (!name) {
        *error = QStringLiteral("no name for the pseudo-terminal");
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(slavePath_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A serial line carries bytes untouched: no echo, no line editing, no CR/LF games.
    termios tio{};
    if (::tcgetattr(slave_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PtyPort::OnReadable);
    return true;
}

void PtyPort::OnReadable() {
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0)
        Q_EMIT Received(QByteArray(buf, int(n)));
}

void PtyPort::Send(const QByteArray& bytes) {
    if (baud_ <= 0) {
        WriteNow(bytes);
        return;
    }
    // Once the queue would pass 64 KiB, the whole chunk is dropped rather than cut short.
    if (queue_.size() + bytes.size() > MaxQueued)
        return;
    // A burst restarts only when nothing is pending, so a reply queued while another drains keeps
    // the same timing.
    if (queue_.isEmpty() && !timer_.isActive()) {
        burst_.start();
        burstSent_ = 0;
    }
    queue_ += bytes;
    SendDue();
}

// Character k of a burst has left the line at (k + 1) character times.
void PtyPort::SendDue() {
    if (queue_.isEmpty())
        return;
    // Each character takes ten bits, so at 300 baud it takes 33.3 ms.
    const double charNs = 10.0e9 / baud_;
    const qint64 elapsed = burst_.nsecsElapsed();
    // This is the characters due so far minus those already written. At 300 baud, 100 ms into a
    // burst with none sent, it gives 3.
    const qint64 due = qint64(double(elapsed) / charNs) - burstSent_;
    if (due > 0) {
        const QByteArray now = queue_.left(due);
        queue_.remove(0, now.size());
        burstSent_ += now.size();
        WriteNow(now);
    }
    if (queue_.isEmpty())
        return;
    const double nextNs = double(burstSent_ + 1) * charNs;
    // Wakes when the next character is due, rounded up to whole ms. With 3 sent at 100 ms, the
    // fourth is due at 133.3 ms, so the timer is set to 34 ms.
    timer_.start(int(std::max(0.0, std::ceil((nextNs - double(elapsed)) / 1e6))));
}

void PtyPort::WriteNow(const QByteArray& bytes) {
    // Non-blocking: what the terminal cannot take (nobody reads) is lost, as on a wire.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        // Zero, or an error other than EINTR such as a full buffer on the non-blocking master,
        // drops the rest.
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        done += n;
    }
}
