/*
 * Gives the simulator a pseudo-terminal that programs open as a serial port, paced in both
 * directions. A reader thread stamps each read from the master with MonotonicNs and posts it to
 * the object's thread, where the inbound pacer releases it to Arrived, which emits Received byte
 * by byte. Send hands device bytes to the outbound pacer, whose callback WriteNow writes them to
 * the master. Both directions go into the trace. Close tears down in a fixed order so that nothing
 * touches a descriptor after it is closed.
 */
#include "PtyPort.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace lmt::sim {

Q_LOGGING_CATEGORY(lcPty, "lmt.sim.pty", QtInfoMsg)

namespace {
QString Errno(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

// Both pacers call back into this object and run at the same baud.
PtyPort::PtyPort(int baud, QObject* parent)
    : QObject(parent),
      pacer_(baud, [this](const QByteArray& bytes, qint64 at) { WriteNow(bytes, at); }),
      inbound_(baud, [this](const QByteArray& bytes, qint64 at) { Arrived(bytes, at); }) {}

PtyPort::~PtyPort() {
    Close();
}

bool PtyPort::Open(QString* error) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        *error = Errno("posix_openpt");
        return false;
    }
    char name[128] = {};
    // grantpt and unlockpt must succeed before the slave can be opened; ptsname_r writes its path
    // into name.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        *error = Errno("pseudo-terminal setup");
        Close();
        return false;
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    slavePath_ = QString::fromLocal8Bit(name);

    // Holding the slave open keeps the master from reporting a hang-up (and
    // its reader from waking without end) while no program uses the line.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) {
        *error = Errno("open slave");
        Close();
        return false;
    }
    // A raw 8N1 line at 38400 baud, as a serial port would start.
    termios tio{};
    if (::tcgetattr(slave_, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&tio, B38400);
        ::cfsetospeed(&tio, B38400);
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    // The eventfd starts at zero; StopReader's write makes it readable.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
        *error = Errno("eventfd");
        Close();
        return false;
    }
    // The thread starts only once every descriptor it polls exists; StopReader joins it.
    reader_ = std::thread([this] { ReadLoop(); });
    return true;
}

bool PtyPort::MakeLink(const QString& path, QString* error) {
    const QFileInfo existing(path);
    // An old link is replaced, but any other kind of file at path makes the call fail.
    if (existing.isSymLink()) {
        QFile::remove(path);
    } else if (existing.exists()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link").arg(path);
        return false;
    }
    if (::symlink(slavePath_.toLocal8Bit().constData(), path.toLocal8Bit().constData()) != 0) {
        *error = Errno("symlink");
        return false;
    }
    // Kept so that Close can remove the link again.
    linkPath_ = path;
    return true;
}

void PtyPort::Close() {
    // The trace is flushed and the pacers are emptied before the reader stops and the descriptors
    // close.
    trace_.Close();
    pacer_.Clear();
    inbound_.Clear();
    // The reader must end before master_ is closed, because it polls and reads that descriptor.
    StopReader();
    if (!linkPath_.isEmpty()) {
        // Only our own link: another simulator may have taken the name since.
        if (QFileInfo(linkPath_).symLinkTarget() == slavePath_)
            QFile::remove(linkPath_);
        linkPath_.clear();
    }
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    // -1 marks the port closed; Send, WriteNow and the lambda queued by the reader check master_
    // for this, which also makes a second Close, as from the destructor, harmless.
    slave_ = master_ = -1;
}

void PtyPort::StopReader() {
    if (reader_.joinable()) {
        // Any nonzero count makes the eventfd readable and ends ReadLoop's poll.
        const uint64_t one = 1;
        if (::write(wake_, &one, sizeof one) < 0)
            qCWarning(lcPty).noquote() << Errno("eventfd write");
        reader_.join();
    }
    if (wake_ >= 0)
        ::close(wake_);
    wake_ = -1;
}

void PtyPort::ReadLoop() {
    char buffer[4096];
    // Entry 0 is the line and entry 1 the stop signal.
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
        // No time-out: Close() wakes the loop through the eventfd.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            qCWarning(lcPty).noquote() << Errno("poll");
            return;
        }
        // The stop signal is checked before the line, so it wins even when data is also waiting.
        if (fds[1].revents != 0)
            return;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            // The moment is taken on this thread right after the read, so it does not wait for the
            // object's event loop.
            const qint64 at = MonotonicNs();
            const QByteArray bytes(buffer, int(n));
            // The bytes are copied into the lambda, which runs on the object's thread; its master_
            // check drops data still queued when the port closed.
            QMetaObject::invokeMethod(
                this,
                [this, bytes, at] {
                    if (master_ >= 0)
                        inbound_.Send(bytes, at);
                },
                Qt::QueuedConnection);
            continue;
        }
        // Interrupted or empty reads go back to polling.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        // EOF or an error: the line is gone; stop reading instead of spinning.
        qCWarning(lcPty).noquote() << Errno("read");
        return;
    }
}

void PtyPort::Send(const QByteArray& bytes, qint64 sentNs) {
    if (master_ >= 0)
        pacer_.Send(bytes, sentNs);
}

// Each byte on its own, with the moment it arrived, so that a reply to a byte
// early in the run (an ACK) starts from that byte and not from the last.
void PtyPort::Arrived(const QByteArray& bytes, qint64 lastArrivalNs) {
    // The whole chunk is traced before it is split.
    trace_.Add(LineTrace::Direction::Program, bytes, lastArrivalNs, inbound_.ByteNs());
    // At baud 0 nothing is paced, so the chunk goes on in a single signal.
    if (inbound_.Baud() <= 0) {
        emit Received(bytes, lastArrivalNs);
        return;
    }
    const qint64 byteNs = inbound_.ByteNs();
    // With a last arrival at 1,000,000 ns and byteNs 260,000, three bytes are emitted at 480,000,
    // 740,000 and 1,000,000 ns.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        emit Received(bytes.sliced(i, 1), lastArrivalNs - (bytes.size() - 1 - i) * byteNs);
}

void PtyPort::WriteNow(const QByteArray& bytes, qint64 lastArrivalNs) {
    if (master_ < 0)
        return;
    trace_.Add(LineTrace::Direction::Device, bytes, lastArrivalNs, pacer_.ByteNs());
    // Partial writes continue from where they stopped; a zero or failed write other than EINTR
    // drops the rest.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        qCDebug(lcPty) << bytes.size() - done << "bytes lost: nobody reads the line";
        return;
    }
}

} // namespace lmt::sim
