// lmtctl's commands on the client core against the scripted server: output
// lines, exit codes and the one error line.

#include "ClientRig.h"

#include <ctl/CtlCommand.h>
#include <ctl/CtlRunner.h>

#include <support/Process.h>
#include <support/TempDir.h>

#include <QProcess>
#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ClientRig;
using lmt::test::FakeLimiter;

namespace {

// lmtctl's core does not poll the server's status.
ClientCore::Options CtlCoreOptions() {
    ClientCore::Options o;
    // 0 here, where the clock and log rigs use a one-hour poll instead.
    o.statusPollMs = 0;
    return o;
}

struct CtlRig : ClientRig {
    FakeLimiter limiter{server};
    ctl::Options options;
    std::unique_ptr<ctl::CtlRunner> runner;

    CtlRig() : ClientRig(CtlCoreOptions()) {
        options.host = QStringLiteral("127.0.0.1");
        options.netPort = server.Port();
        options.timeoutMs = 2000;
        limiter.area0 = {{1, 0},    {2, 0},   {3, 3},  {4, 0},  {5, 1},
                         {6, 0x2C}, {32, 25}, {33, 6}, {34, 30}};
        // The three bytes at 0x23E7 are the "01 02 03" that the password tests read back.
        limiter.area1 = {{0x23E7, 0x01}, {0x23E8, 0x02}, {0x23E9, 0x03}};
    }

    // Returns the runner's exit code, or -1 when the words don't parse (also failing the test
    // through EXPECT_TRUE) or Finished doesn't come within 10 s.
    int Run(const QStringList& words) {
        QString error;
        const auto command = ctl::ParseCommand(words, &error);
        EXPECT_TRUE(command.has_value()) << error.toStdString();
        if (!command)
            return -1;
        runner = std::make_unique<ctl::CtlRunner>(*core, options, *command);
        runner->Start();
        if (!WaitForSignal(runner.get(), &ctl::CtlRunner::Finished, 10000,
                           [this] { return runner->Done(); }))
            return -1;
        return runner->ExitCode();
    }
    QString Error() const { return runner->Error(); }
    QStringList Output() const { return runner->Output(); }
};

TEST(Ctl, InfoPrintsTheDevicesFacts) {
    CtlRig rig;
    ASSERT_EQ(rig.Run({"info"}), 0) << rig.Error().toStdString();
    EXPECT_EQ(rig.Output(),
              (QStringList{"Firmware: V2.1 bld 7", "Serial: 66051", "Time used: 1 h 30 m",
                           "Power cycles: 300", "Graduated until: 30 June 2025"}));
}

TEST(Ctl, InfoSaysWhenGraduationIsOff) {
    CtlRig rig;
    // 255 at area 0 address 32 turns the last line into "Graduation disabled", and the firmware
    // byte set to 3 adds " spc 3" to the first line.
    rig.limiter.area0[32] = 255;
    rig.limiter.firmware[3] = 3;
    ASSERT_EQ(rig.Run({"info"}), 0);
    EXPECT_EQ(rig.Output().first(), QStringLiteral("Firmware: V2.1 bld 7 spc 3"));
    EXPECT_EQ(rig.Output().last(), QStringLiteral("Graduation disabled"));
}

TEST(Ctl, StatusPrintsTextAndLevels) {
    CtlRig rig;
    const uint8_t status[7] = {0x40, 0, 186, 193, 112, 35, 0};
    std::copy(status, status + 7, rig.limiter.status);
    ASSERT_EQ(rig.Run({"status"}), 0);
    EXPECT_EQ(rig.Output(),
              (QStringList{"Status: Audio muted: Cover opened", "Reduction level: -3.0 dB",
                           "Left: 0.5 dB", "Right: -40.0 dB", "Microphone level: 85 dB"}));
}

TEST(Ctl, ReadAcrossABankBoundaryIsOneHexLine) {
    CtlRig rig;
    // The 25 bytes from 0xFFF0 run to 0x10008, across 0x10000; they must still come out as one
    // line of uppercase two-digit hex, from 00 up to F0 (240).
    for (int i = 0; i < 25; ++i)
        rig.limiter.area1[0xFFF0 + i] = uint8_t(i * 10);
    ASSERT_EQ(rig.Run({"read", "1", "0xFFF0", "25"}), 0);
    QStringList expected;
    for (int i = 0; i < 25; ++i)
        expected << QStringLiteral("%1").arg(i * 10, 2, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(rig.Output(), QStringList{expected.join(' ')});
    // No request crossed the bank boundary.
    for (const LimiterMessage& m : rig.limiter.received) {
        // Any area-1 read that starts in page 0xFF must end by the end of that page: offset
        // Data[5] plus count Data[2] at most 0x100.
        if (m.Command() == 0x88 && m.Data[3] == 1 && m.Data[4] == 0xFF) {
            EXPECT_LE((m.Data[5] + m.Data[2]), 0x100);
        }
    }
}

TEST(Ctl, WriteStoresAndReadsBack) {
    CtlRig rig;
    // Three ways of giving a byte: 0x41, decimal 66 and $43 all store as given, and a write prints
    // nothing.
    ASSERT_EQ(rig.Run({"write", "1", "0x3000", "0x41", "66", "$43"}), 0)
        << rig.Error().toStdString();
    EXPECT_EQ(rig.limiter.area1.value(0x3000), 0x41);
    EXPECT_EQ(rig.limiter.area1.value(0x3001), 66);
    EXPECT_EQ(rig.limiter.area1.value(0x3002), 0x43);
    EXPECT_TRUE(rig.Output().isEmpty());
}

TEST(Ctl, WriteTheDeviceDoesNotKeepFails) {
    CtlRig rig;
    // The server's own handler is kept as answer and called for every frame but the write, so the
    // write is lost and the read-back finds FF.
    rig.server.onFrame = [&, answer = rig.server.onFrame](const LimiterMessage& m) {
        if (m.Command() != 0x87) // writes are lost
            answer(m);
    };
    EXPECT_EQ(rig.Run({"write", "0", "40", "7"}), 1);
    EXPECT_EQ(rig.Error(), QStringLiteral("the device did not store the bytes (read back: FF)"));
}

// One failure case: a name for the test instance, a setup applied to a new rig, the command words,
// and the prefix the single error line must start with.
struct FailureRow {
    const char* name;
    std::function<void(CtlRig&)> setup;
    QStringList command;
    const char* error;
};

class CtlFailures : public ::testing::TestWithParam<FailureRow> {};

TEST_P(CtlFailures, ExitOneWithOneLine) {
    const FailureRow& row = GetParam();
    CtlRig rig;
    row.setup(rig);
    EXPECT_EQ(rig.Run(row.command), 1);
    // A prefix match, since the NoServer error goes on with a port number that changes from run to
    // run.
    EXPECT_TRUE(rig.Error().startsWith(QString::fromUtf8(row.error))) << rig.Error().toStdString();
    EXPECT_FALSE(rig.Error().contains('\n'));
}

// Each row's name becomes the instance name, e.g. Rows/CtlFailures.ExitOneWithOneLine/NoDevice.
INSTANTIATE_TEST_SUITE_P(
    Rows, CtlFailures,
    ::testing::Values(
        FailureRow{"NoDevice",
                   [](CtlRig& r) { r.server.deviceLine = "Not connected to the LMT9"; },
                   {"info"},
                   "no device connected to the server"},
        FailureRow{"SilentDevice",
                   [](CtlRig& r) {
                       r.limiter.silent = true;
                       // 300 ms instead of 2000, so the time-out comes quickly.
                       r.options.timeoutMs = 300;
                   },
                   {"info"},
                   "time-out waiting for the device to answer"},
        FailureRow{"PasswordWanted",
                   [](CtlRig& r) { r.server.askPassword = true; },
                   {"info"},
                   "refused: the server wants a password (--password)"},
        FailureRow{"PasswordWrong",
                   [](CtlRig& r) {
                       r.server.askPassword = true;
                       r.server.password = "right";
                       r.options.password = "wrong";
                   },
                   {"info"},
                   "refused: the server did not accept the password"},
        FailureRow{"ReadOnly",
                   [](CtlRig& r) { r.server.rights = "+R-W"; },
                   {"write", "1", "0", "1"},
                   "refused: no write rights on the server"},
        FailureRow{"LoginRefused",
                   [](CtlRig& r) {
                       // No greeting: each connection gets the goodbye line and is closed as soon
                       // as it arrives.
                       r.server.greet = false;
                       r.server.answerLogin = false;
                       QObject::connect(&r.server, &lmt::test::FakeServer::ConnectionArrived,
                                        &r.server, [&r] {
                                            r.server.Send("You didn't login. Goodbye....");
                                            r.server.CloseConnection();
                                        });
                   },
                   {"status"},
                   "refused: the server refused the login"},
        FailureRow{"LoginRefusedOverAndOver",
                   [](CtlRig& r) {
                       r.server.answerLogin = false;
                       QObject::connect(&r.server, &lmt::test::FakeServer::LineReceived, &r.server,
                                        [&r](const QString& line) {
                                            // Every LOGIN gets the not-logged-in line, so the
                                            // client gives up after its third try.
                                            if (line == QLatin1String("LOGIN"))
                                                r.server.Send("You must login first!");
                                        });
                   },
                   {"status"},
                   "refused: the server did not accept the login after 3 tries"},
        FailureRow{"NoServer",
                   [](CtlRig& r) {
                       // The core is replaced by one pointed at a port with nothing listening,
                       // while the scripted server stays up.
                       ClientCore::Options closed = CtlCoreOptions();
                       closed.netPort = lmt::test::ClosedPort();
                       r.core = std::make_unique<ClientCore>(r.language, r.prompts, closed);
                   },
                   {"status"},
                   "no server at 127.0.0.1 port "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ctl, RightPasswordGivesAccess) {
    CtlRig rig;
    rig.server.askPassword = true;
    rig.server.password = QStringLiteral("right");
    rig.options.password = QStringLiteral("right");
    ASSERT_EQ(rig.Run({"read", "1", "0x23E7", "3"}), 0) << rig.Error().toStdString();
    EXPECT_EQ(rig.Output(), QStringList{"01 02 03"});
}

// The password need not show in the process list: it comes from a file or
// from the environment.
TEST(CtlProgram, PasswordFromAFileOrTheEnvironment) {
    lmt::test::TempDir dir;
    lmt::test::WriteFile(dir.filePath("pw"), "right\r\nnext line\n");
    // Each row runs the real lmtctl program against a new scripted server that wants "right"; a
    // missing password file ends with exit code 2, not the 1 of a refused login.
    struct Row {
        QStringList args;
        QString env;
        int exitCode;
    } rows[] = {
        {{"--password-file", dir.filePath("pw")}, {}, 0},
        {{}, QStringLiteral("right"), 0},
        {{"--password-file", dir.filePath("pw")},
         QStringLiteral("wrong"),
         0}, // the file goes first
        {{}, QStringLiteral("wrong"), 1},
        {{"--password-file", dir.filePath("none")}, {}, 2},
    };
    for (const Row& r : rows) {
        CtlRig rig;
        rig.server.askPassword = true;
        rig.server.password = QStringLiteral("right");
        QProcess ctl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed first so a LMTCTL_PASSWORD in the outer environment can't change a row; it is
        // set again only where the row gives one.
        env.remove(QStringLiteral("LMTCTL_PASSWORD"));
        if (!r.env.isEmpty())
            env.insert(QStringLiteral("LMTCTL_PASSWORD"), r.env);
        ctl.setProcessEnvironment(env);
        ctl.start(lmt::test::ProgramPath("lmtctl"),
                  QStringList{"--host", "127.0.0.1", "--net-port",
                              QString::number(rig.server.Port()), "--timeout", "1500"} +
                      r.args + QStringList{"read", "1", "0x23E7", "3"});
        ASSERT_TRUE(WaitForSignal(&ctl, &QProcess::finished, 10000))
            << r.args.join(' ').toStdString();
        // On a wrong exit code, the program's standard error is shown with the failure.
        EXPECT_EQ(ctl.exitCode(), r.exitCode) << ctl.readAllStandardError().constData();
        if (r.exitCode == 0) {
            EXPECT_EQ(ctl.readAllStandardOutput(), "01 02 03\n");
        }
    }
}

// A failure is one line on standard error, whatever the core noted on the way.
TEST(CtlProgram, AFailureIsOneLineOnStandardError) {
    // The same endless login refusal as the LoginRefusedOverAndOver row, now through the program:
    // standard error holds only the "lmtctl: " prefix, the error and one newline, with exit code
    // 1.
    CtlRig rig;
    rig.server.answerLogin = false;
    QObject::connect(&rig.server, &lmt::test::FakeServer::LineReceived, &rig.server,
                     [&rig](const QString& line) {
                         if (line == QLatin1String("LOGIN"))
                             rig.server.Send("You must login first!");
                     });
    QProcess ctl;
    ctl.start(lmt::test::ProgramPath("lmtctl"),
              {"--host", "127.0.0.1", "--net-port", QString::number(rig.server.Port()), "status"});
    ASSERT_TRUE(WaitForSignal(&ctl, &QProcess::finished, 10000));
    EXPECT_EQ(ctl.exitCode(), 1);
    EXPECT_EQ(ctl.readAllStandardError(),
              "lmtctl: refused: the server did not accept the login after 3 tries\n");
}

TEST(CtlCommand, PasswordFileTakesItsFirstLine) {
    // Only the first line counts: LF or CR LF ends it, and a missing line end is accepted. Empty
    // text, an empty first line or a tab is refused; 28 characters pass and 29 do not.
    struct Row {
        QByteArray text;
        const char* password; // nullptr: refused
    } rows[] = {
        {"right\n", "right"},
        {"right\r\nmore\n", "right"},
        {"right", "right"},
        {"", nullptr},
        {"\nright\n", nullptr},
        {"tab\there\n", nullptr},
        {QByteArray(28, 'a'), "aaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {QByteArray(29, 'a'), nullptr},
    };
    for (const Row& r : rows) {
        QString error;
        const auto password = ctl::PasswordFromFileText(r.text, &error);
        EXPECT_EQ(password.has_value(), r.password != nullptr) << r.text.constData();
        if (password && r.password) {
            EXPECT_EQ(*password, QString::fromLatin1(r.password));
        }
        // error is filled exactly when the text is refused.
        EXPECT_EQ(error.isEmpty(), r.password != nullptr);
    }
}

TEST(CtlCommand, ArgumentsAreCheckedBeforeAnythingIsSent) {
    // Checked at parse time: in area 1 one byte at 0x3FFFF passes and two do not, area 0 takes
    // addresses up to 255, and area 3, a count of 0, a non-number, a byte over 255, a write with
    // no bytes, an unknown verb and no words at all are refused.
    struct Row {
        QStringList words;
        bool ok;
    } rows[] = {
        {{"info"}, true},
        {{"info", "x"}, false},
        {{"read", "1", "0x3FFFF", "1"}, true},
        {{"read", "1", "0x3FFFF", "2"}, false},
        {{"read", "0", "255", "1"}, true},
        {{"read", "0", "256", "1"}, false},
        {{"read", "3", "0", "1"}, false},
        {{"read", "2", "0", "0"}, false},
        {{"read", "1", "zz", "1"}, false},
        {{"write", "1", "0", "255", "0x00", "$7f"}, true},
        {{"write", "1", "0", "256"}, false},
        {{"write", "1", "0"}, false},
        {{"frobnicate"}, false},
        {{}, false},
    };
    for (const Row& r : rows) {
        QString error;
        EXPECT_EQ(ctl::ParseCommand(r.words, &error).has_value(), r.ok)
            << r.words.join(' ').toStdString();
        EXPECT_EQ(error.isEmpty(), r.ok);
    }
    // HexLine writes two uppercase digits per byte with a single space between bytes.
    EXPECT_EQ(ctl::HexLine(QByteArray("\x00\x0a\xff", 3)), QStringLiteral("00 0A FF"));
}

} // namespace
