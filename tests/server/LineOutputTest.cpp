/*
 * Checks that LineOutput writes lines to a descriptor without blocking, keeps at most a bounded
 * backlog, drops the rest, and writes the drop count as a last line once the reader catches up.
 */
#include <core/LineOutput.h>

#include "Wait.h"

#include <QSocketNotifier>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using lmt::server::LineOutput;

namespace {
// A pipe whose reader takes nothing until asked.
struct Pipe {
    int fds[2] = {-1, -1};
    // The pipe is shrunk to 4096 bytes so it fills quickly, and the read end is made non-blocking
    // so Drain stops when the pipe is empty instead of waiting.
    Pipe() {
        EXPECT_EQ(::pipe(fds), 0);
        ::fcntl(fds[0], F_SETPIPE_SZ, 4096);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    QByteArray got;
    void Drain() {
        char buf[4096];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
            got.append(buf, qsizetype(n));
    }
};
} // namespace

TEST(LineOutput, NeverBlocksDropsWhatDoesNotFitAndSaysHowManyOnceDrained) {
    Pipe pipe;
    LineOutput out(pipe.fds[1], 2000, [](qint64 n) { return "dropped " + QByteArray::number(n); });
    const QByteArray line(99, 'x');
    for (int i = 0; i < 200; ++i)
        out.WriteLine(line); // 20,000 bytes into a 4 KiB pipe that nobody reads
    const qint64 dropped = out.DroppedLines();
    // The pipe's 4096 bytes plus the 2000-byte backlog hold about 60 lines of 100 bytes, so of 200
    // lines well over 100 must be dropped.
    EXPECT_GT(dropped, 100);
    EXPECT_LE(out.Backlog(), 2000);

    QSocketNotifier readable(pipe.fds[0], QSocketNotifier::Read);
    const QByteArray note = "dropped " + QByteArray::number(dropped) + "\n";
    ASSERT_TRUE(lmt::WaitForSignal(&readable, &QSocketNotifier::activated, 3000, [&] {
        pipe.Drain();
        return pipe.got.endsWith(note);
    }));
    EXPECT_EQ(pipe.got.count(line + '\n'), 200 - dropped);
    // The shared descriptor keeps its blocking mode.
    EXPECT_FALSE(::fcntl(pipe.fds[1], F_GETFL) & O_NONBLOCK);
}
