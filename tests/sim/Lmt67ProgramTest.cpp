// lmtsim lmt67 as a program: its link, its 300-baud line, its console and its
// orderly end.
#include "Wait.h"

#include <support/Process.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lmt::sim::test {
namespace {

using lmt::test::ChildProcess;
using lmt::test::ProgramPath;
using lmt::test::SimProcess;

// Starts the lmt67 simulator on a pseudo-terminal reached through a symbolic link in a temporary
// directory. It sends one request over that line, then drives the console and ends the process.
TEST(Lmt67Program, LinkPacedLineConsoleAndShutdown) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("lmt67"));
    SimProcess sim;
    ASSERT_TRUE(sim.Start({QStringLiteral("lmt67"), QStringLiteral("--link"), link}));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.Pty());

    QSerialPort port;
    port.setPortName(link);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    QElapsedTimer t;
    t.start();
    port.write(":RD30");
    port.flush();
    QByteArray reply;
    ASSERT_TRUE(WaitForSignal(&port, &QSerialPort::readyRead, 5000, [&] {
        reply += port.readAll();
        return reply.size() >= 17;
    }));
    EXPECT_TRUE(reply.startsWith(":D")) << reply.toStdString();
    // Seventeen characters at the default 300 baud: about 570 ms on the line.
    EXPECT_GE(t.elapsed(), 540);
    // The request also appears in the simulator's output.
    EXPECT_FALSE(sim.WaitForLine(QStringLiteral("RD")).isNull());

    // The empty line between the two commands is sent as well.
    sim.Write("status 3\n\nnonsense\n");
    EXPECT_EQ(sim.WaitForLine(QStringLiteral("status")), QStringLiteral("status 3"));
    EXPECT_FALSE(sim.WaitForLine(QStringLiteral("Commands on standard input:")).isNull());

    // After an orderly end the link is gone, neither left as a file nor as a dangling symbolic
    // link.
    ASSERT_TRUE(sim.Terminate());
    EXPECT_EQ(sim.ExitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(link) || QFileInfo(link).isSymLink());
}

// A file where the link should go is the user's: kept, and the simulator ends with 1.
TEST(Lmt67Program, LinkOverAFileRefused) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    ChildProcess sim;
    ASSERT_TRUE(sim.Start(ProgramPath(QStringLiteral("lmtsim")),
                          {QStringLiteral("lmt67"), QStringLiteral("--link"), file}));
    ASSERT_TRUE(sim.Process()->waitForFinished(5000));
    EXPECT_EQ(sim.ExitCode(), 1);
    // Nothing goes to standard output; the refusal appears only on standard error.
    EXPECT_TRUE(sim.AllOutput().isEmpty());
    EXPECT_TRUE(sim.ErrorOutput().contains(QStringLiteral("cannot create the link")));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
}

TEST(Lmt67Program, QuitOnTheConsole) {
    SimProcess sim;
    // With --baud 0, a quit line on standard input ends the program with exit code 0.
    ASSERT_TRUE(
        sim.Start({QStringLiteral("lmt67"), QStringLiteral("--baud"), QStringLiteral("0")}));
    sim.Write("quit\n");
    ASSERT_TRUE(sim.Process()->waitForFinished(5000));
    EXPECT_EQ(sim.ExitCode(), 0);
}

} // namespace
} // namespace lmt::sim::test
