#include "LineOutput.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lmt::server {

namespace {
// A descriptor of our own on the same pipe or terminal: O_NONBLOCK is a flag
// of the open file, which a shared descriptor would change for the parent too.
int ReopenNonBlocking(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)))
        return -1;
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
    return ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}
} // namespace

LineOutput::LineOutput(int fd, qint64 maxBacklog, DroppedNote note, QObject* parent)
    : QObject(parent), maxBacklog_(maxBacklog), note_(std::move(note)) {
    if (!note_)
        note_ = [](qint64 n) {
            return QByteArray::number(n) + " lines dropped: the output was not read";
        };
    fd_ = ReopenNonBlocking(fd);
    if (fd_ >= 0) {
        ownFd_ = true;
    } else {
        fd_ = fd;
        struct stat st {};
        // A regular file takes what it is given; anything else must not block.
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        const int flags = ::fcntl(fd, F_GETFL);
        if (!regular && flags >= 0 && !(flags & O_NONBLOCK) &&
            ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0)
            restoreFlags_ = flags;
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &LineOutput::Flush);
}

LineOutput::~LineOutput() {
    // What is still waiting goes out if it can without waiting.
    Flush();
    delete notifier_;
    if (ownFd_)
        ::close(fd_);
    else if (restoreFlags_ >= 0)
        ::fcntl(fd_, F_SETFL, restoreFlags_);
}

void LineOutput::WriteLine(const QByteArray& line) {
    if (broken_)
        return;
    if (backlog_.size() + line.size() + 1 > maxBacklog_) {
        ++droppedUnreported_;
        ++droppedTotal_;
        return;
    }
    backlog_ += line;
    backlog_ += '\n';
    if (!notifier_->isEnabled())
        Flush();
}

void LineOutput::Flush() {
    while (!broken_ && !backlog_.isEmpty()) {
        const ssize_t n = ::write(fd_, backlog_.constData(), size_t(backlog_.size()));
        if (n > 0) {
            backlog_.remove(0, qsizetype(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            notifier_->setEnabled(true);
            return;
        } else {
            broken_ = true;
            backlog_.clear();
        }
        if (backlog_.isEmpty() && droppedUnreported_ > 0) {
            backlog_ = note_(droppedUnreported_) + '\n';
            droppedUnreported_ = 0;
        }
    }
    notifier_->setEnabled(false);
}

} // namespace lmt::server
