/*
 * Reads standard input through a notifier in the event loop and emits each complete
 * newline-terminated line, trimmed. Start must be called before anything is read. partial_ carries
 * an unfinished line across reads, and overlong_ marks a line that grew past MaxLine and is
 * skipped up to its newline.
 */
#include "StdinLines.h"

#include <cerrno>
#include <unistd.h>

namespace lmt::sim {

StdinLines::StdinLines(QObject* parent) : QObject(parent) {}

void StdinLines::Start() {
    notifier_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &StdinLines::ReadAvailable);
}

void StdinLines::ReadAvailable() {
    char buffer[1024];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // A read of zero bytes is end of input; turning the notifier off stops further wake-ups.
    if (n <= 0) {
        notifier_->setEnabled(false); // end of input: the device keeps serving
        return;
    }
    for (ssize_t i = 0; i < n; ++i) {
        const char c = buffer[i];
        if (c == '\n') {
            if (!overlong_)
                emit Line(QString::fromUtf8(partial_).trimmed());
            partial_.clear();
            // The next line starts fresh whether or not this one was dropped.
            overlong_ = false;
        } else if (!overlong_) {
            partial_.append(c);
            // The 1025th character without a newline discards the line, and the rest of it up to
            // the newline is ignored.
            if (partial_.size() > MaxLine) {
                partial_.clear();
                overlong_ = true;
            }
        }
    }
}

} // namespace lmt::sim
