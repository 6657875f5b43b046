// lmtconfig's core and program against "lmtsim lmt67" on a real pseudo-terminal.
#include <core/CommandLink.h>
#include <core/ConfigFile.h>
#include <core/ConfigTransfer.h>
#include <core/PortTest.h>
#include <core/StalePortLock.h>
#include <ui/CheckedDatePicker.h>
#include <ui/MainWindow.h>
#include <ui/UpDownButtons.h>

#include <support/ManualClock.h>
#include <support/Process.h>
#include <support/ScriptedPrompts.h>
#include <support/WidgetFinder.h>

#include <QtSerialLine.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sys/stat.h>

using namespace lmt::config;
using lmt::test::ChildProcess;
using lmt::test::Find;
using lmt::test::ProgramPath;
using lmt::test::SimProcess;

namespace {

// The payload of the simulator's "WT ok <payload>" line.
QByteArray WrittenPayload(SimProcess& sim) {
    // Waits up to 5 s for the simulator to report an accepted write; mid(6) drops the six
    // characters of "WT ok ", and a timeout yields an empty array that the callers' size checks
    // then fail on.
    const QString line = sim.WaitForLine(QStringLiteral("WT ok "), 5000);
    return line.isNull() ? QByteArray() : line.mid(6).toLatin1();
}

// Outcome of one lmtconfig run; exitCode stays −1 when the program could not start or did not
// finish in time, which no expected exit code matches.
struct Batch {
    int exitCode = -1;
    QString out, err;
};

// Runs lmtconfig to the end, then collects its exit code and both streams; they are read only
// after the process has finished, so each holds all of its output.
Batch RunLmtconfig(const QStringList& args, int timeoutMs) {
    ChildProcess p;
    Batch b;
    if (!p.Start(ProgramPath(QStringLiteral("lmtconfig")), args))
        return b;
    if (!p.Process()->waitForFinished(timeoutMs))
        return b;
    b.exitCode = p.Process()->exitCode();
    b.out = QString::fromLocal8Bit(p.Process()->readAllStandardOutput());
    b.err = QString::fromLocal8Bit(p.Process()->readAllStandardError());
    return b;
}

// A build narrowed to fewer subsystems may have no lmtsim or lmtconfig.
#define REQUIRE_PROGRAMS()                                                                         \
    if (!QFile::exists(ProgramPath(QStringLiteral("lmtsim"))) ||                                   \
        !QFile::exists(ProgramPath(QStringLiteral("lmtconfig"))))                                  \
    GTEST_SKIP() << "lmtsim or lmtconfig not built"

} // namespace

TEST(EndToEnd, UploadThenDownloadOverThePseudoTerminal) {
    // Skips rather than fails when either program is absent from the build.
    REQUIRE_PROGRAMS();
    SimProcess sim;
    ASSERT_TRUE(
        sim.Start({QStringLiteral("lmt67"), QStringLiteral("--baud"), QStringLiteral("0")}));
    // A fixed clock makes the written time predictable: the "WD ok" line below must carry 12:30,
    // and a disabled period reads back as 1 to 2 July 2026.
    lmt::ManualClock clock(QDateTime(QDate(2026, 7, 1), QTime(12, 30, 0)));
    lmt::QtSerialLine line;
    CommandLink link(line);
    link.SetTiming({550, 0});
    ConfigImage image;
    ResetToDefaults(image, QDate(2026, 7, 1), QStringLiteral("LUMOR Default settings"));
    lmt::ScriptedPrompts prompts;
    lmt::ProgramLanguage language;
    ConfigTransfer transfer(link, image, prompts, language, clock);
    // One spy serves both transfers; takeFirst removes each result, so the second wait only sees
    // the download's Finished.
    QSignalSpy finished(&transfer, &ConfigTransfer::Finished);

    image.OperatorName = QStringLiteral("E2E");
    image.Bypass[0] = {QDate(2026, 12, 31), QDate(2027, 1, 1), true};
    image.Bypass[1] = {QDate(2026, 8, 1), QDate(2026, 8, 2), false};
    // Years 1999 and 2000 go out as "99" and "00" and must come back as the same centuries, and 29
    // February 2000 checks the leap day.
    image.Bypass[2] = {QDate(1999, 5, 1), QDate(2000, 2, 29), true};
    image.DstBaseYear = 2026;
    image.Dst[1] = {3, 10, false};
    image.Dst[2] = {4, 9, true};
    transfer.Upload(sim.Pty());
    ASSERT_TRUE(finished.wait(10000));
    // On failure the last prompt's text is printed, to show why the upload did not finish.
    ASSERT_TRUE(finished.takeFirst().first().toBool()) << prompts.Log().last().text.toStdString();
    const QByteArray p = WrittenPayload(sim);
    // 476 characters: seven days of 18 fill 0 to 125, three bypass periods of 12 fill 126 to 161,
    // the operator name sits at 438 to 469 and a six-character date at 470 to 475.
    ASSERT_EQ(p.size(), 476);
    // Each period is two yyMMdd dates: 31 December 2026 to 1 January 2027 becomes "261231270101".
    EXPECT_EQ(p.mid(126, 12), "261231270101");
    // A disabled period goes out as twelve zeros, whatever its dates.
    EXPECT_EQ(p.mid(138, 12), "000000000000");
    EXPECT_EQ(p.mid(150, 12), "990501000229");
    EXPECT_EQ(p.mid(366, 8), "26370046"); // base year, then the first three rule bytes
    // The name is padded with spaces to its 32 characters: "E2E" plus 29 blanks.
    EXPECT_EQ(p.mid(438, 32), QByteArray("E2E").leftJustified(32, ' '));
    EXPECT_EQ(p.mid(470, 6), "260701");
    // Shows the clock was written with the manual clock's time, not the host's.
    EXPECT_FALSE(sim.WaitForLine(QStringLiteral("WD ok 2026-07-01T12:30"), 5000).isNull());

    // Read back: enabled periods return as they were, a disabled one as
    // today..tomorrow, disabled.
    image.Bypass.fill({QDate(2030, 1, 1), QDate(2030, 1, 2), true});
    // Every period was overwritten with 2030 dates first, so each value checked below must have
    // come from the simulator.
    transfer.Download(sim.Pty());
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_TRUE(finished.takeFirst().first().toBool());
    EXPECT_EQ(image.Bypass[0], (BypassPeriod{QDate(2026, 12, 31), QDate(2027, 1, 1), true}));
    // Zeros read back as the clock's today and tomorrow, disabled.
    EXPECT_EQ(image.Bypass[1], (BypassPeriod{QDate(2026, 7, 1), QDate(2026, 7, 2), false}));
    EXPECT_EQ(image.Bypass[2], (BypassPeriod{QDate(1999, 5, 1), QDate(2000, 2, 29), true}));
    // Trimmed because the name comes back padded to 32 characters.
    EXPECT_EQ(image.Device.LastUpdatedBy.trimmed(), QStringLiteral("E2E"));
    EXPECT_EQ(image.Device.Year, 2026);
    EXPECT_TRUE(sim.Terminate());
}

TEST(EndToEnd, BatchDownloadAndUpload) {
    REQUIRE_PROGRAMS();
    SimProcess sim;
    ASSERT_TRUE(
        sim.Start({QStringLiteral("lmt67"), QStringLiteral("--baud"), QStringLiteral("0")}));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("row1.lmt"));
    // Each run gets the temporary folder as its settings folder, so the runs' settings stay inside
    // it and vanish with it.
    const QStringList common = {QStringLiteral("--config-dir"), dir.path(),
                                QStringLiteral("--port"), sim.Pty()};

    const Batch down =
        RunLmtconfig(common + QStringList{QStringLiteral("--download"), file}, 15000);
    ASSERT_EQ(down.exitCode, 0) << down.err.toStdString();
    EXPECT_TRUE(down.err.isEmpty()) << down.err.toStdString();
    // The download reports on standard output what it read; the simulator's stored name must be
    // among it.
    EXPECT_TRUE(down.out.contains(QStringLiteral("LUMOR Factory"))) << down.out.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 538 bytes, the last 17 being "#LUMOR LMT" followed by seven zero bytes.
    EXPECT_EQ(bytes.size(), 538);
    EXPECT_TRUE(bytes.endsWith(QByteArray("#LUMOR LMT") + QByteArray(7, '\0')));

    // The upload sends its 481 characters at the line's pace: about 16 s.
    const Batch up = RunLmtconfig(common + QStringList{QStringLiteral("--upload"), file,
                                                       QStringLiteral("--operator"),
                                                       QStringLiteral("Row 1, limiter 3")},
                                  40000);
    // Uploading needs the file just downloaded; a failed download would already have stopped the
    // test above.
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    EXPECT_EQ(up.out.trimmed(),
              QStringLiteral("The settings have been transferred to the limiter"));
    const QByteArray p = WrittenPayload(sim);
    // The first day's 18 characters match what was downloaded, so the upload sent the file's
    // contents.
    EXPECT_EQ(p.left(18), "000700051900102300"); // Monday as downloaded
    EXPECT_EQ(p.mid(126, 12), "251231260101");
    // The --operator option replaces the name stored in the file.
    EXPECT_EQ(p.mid(438, 32), QByteArray("Row 1, limiter 3").leftJustified(32, ' '));
}

TEST(EndToEnd, BatchFailuresExitWithOne) {
    REQUIRE_PROGRAMS();
    SimProcess sim;
    // The simulator is started with a fault so a download over its terminal gets no usable answer;
    // the first case below relies on it.
    ASSERT_TRUE(sim.Start({QStringLiteral("lmt67"), QStringLiteral("--baud"), QStringLiteral("0"),
                           QStringLiteral("--faults"), QStringLiteral("silent:I")}));
    QTemporaryDir dir;
    QFile shortFile(dir.filePath(QStringLiteral("short.lmt")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // 100 zero bytes, far short of a 538-byte configuration file, for the "not a configuration
    // file" case.
    shortFile.write(QByteArray(100, '\0'));
    shortFile.close();
    struct Case {
        QStringList args;
        const char* message;
    } cases[] = {
        {{QStringLiteral("--port"), sim.Pty(), QStringLiteral("--download"),
          dir.filePath(QStringLiteral("x.lmt"))},
         "Communication failure: An error occured while tranferring the data"},
        {{QStringLiteral("--port"), dir.filePath(QStringLiteral("nothing")),
          QStringLiteral("--download"), dir.filePath(QStringLiteral("x.lmt"))},
         "Error: Unable to open the requested Comport!"},
        {{QStringLiteral("--port"), sim.Pty(), QStringLiteral("--upload"), shortFile.fileName()},
         "not a configuration file"},
        {{QStringLiteral("--download"), dir.filePath(QStringLiteral("x.lmt"))},
         "--port DEVICE is needed"},
    };
    // Each case must exit with 1 and name its error on standard error; the expected message is
    // printed with a failed exit code to tell the cases apart.
    for (const Case& c : cases) {
        const Batch b =
            RunLmtconfig(QStringList{QStringLiteral("--config-dir"), dir.path()} + c.args, 15000);
        EXPECT_EQ(b.exitCode, 1) << c.message;
        EXPECT_TRUE(b.err.contains(QString::fromLatin1(c.message))) << b.err.toStdString();
    }
    // None of the failed downloads may leave a file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.lmt"))));

    // Values the limiter cannot take: refused with the field named, nothing sent.
    ConfigImage image;
    ResetToDefaults(image, QDate(2026, 1, 1), QString());
    QByteArray bad = EncodeConfigFile(image);
    // Offset 4 + 12 + 4 + 2 = 22 lies in Monday's block, which the next test places at 4 + 12 × 1
    // in the file.
    bad[4 + 12 * 1 + 4 * 1 + 2] = char(77); // Monday, slot 2: starts at 77:00
    QFile badFile(dir.filePath(QStringLiteral("bad.lmt")));
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    badFile.write(bad);
    badFile.close();
    const Batch b =
        RunLmtconfig({QStringLiteral("--config-dir"), dir.path(), QStringLiteral("--port"),
                      sim.Pty(), QStringLiteral("--upload"), badFile.fileName()},
                     15000);
    EXPECT_EQ(b.exitCode, 1);
    EXPECT_TRUE(b.err.contains(QStringLiteral("Monday time slot 2: start 77:00 is not a time")))
        << b.err.toStdString();
    // Nothing on standard output: the success line never came, as the upload was refused before
    // sending.
    EXPECT_TRUE(b.out.isEmpty()) << b.out.toStdString();
}

// A limiter whose table answers a pair out of range: the batch download
// saves the file all the same (the limiter may hold the only copy of its
// settings), with the value as read, names the field and exits with 1.
TEST(EndToEnd, BatchDownloadOfATableOutOfRange) {
    REQUIRE_PROGRAMS();
    SimProcess sim;
    ASSERT_TRUE(
        sim.Start({QStringLiteral("lmt67"), QStringLiteral("--baud"), QStringLiteral("0")}));
    sim.Write("pair 0 A5\n"); // Monday, attenuation 1: 105
    // Waiting for the simulator's echo makes sure the changed pair is in place before the download
    // starts.
    ASSERT_FALSE(sim.WaitForLine(QStringLiteral("pair 0 A5")).isNull());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("row1.lmt"));
    const Batch down =
        RunLmtconfig({QStringLiteral("--config-dir"), dir.path(), QStringLiteral("--port"),
                      sim.Pty(), QStringLiteral("--download"), file},
                     15000);
    // Exit code 1 even though the file is saved, so a script still learns of the bad value.
    EXPECT_EQ(down.exitCode, 1);
    EXPECT_TRUE(down.err.contains(
        QStringLiteral("Monday time slot 1: attenuation 105 is out of range (0 to 20)")))
        << down.err.toStdString();
    EXPECT_TRUE(down.err.contains(QStringLiteral("lmtconfig will not load it")))
        << down.err.toStdString();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    ASSERT_EQ(bytes.size(), 538);
    // The byte is read as unsigned so a value above 127 could not turn negative; 4 + 12 × 1 is
    // Monday's first attenuation, the pair changed above.
    EXPECT_EQ(int(std::uint8_t(bytes[4 + 12 * 1])), 105);
    ConfigImage image;
    QString error;
    // Loading refuses what the download saved, and its message begins like the one the download
    // printed.
    EXPECT_FALSE(LoadConfigFile(file, image, QDate(2026, 1, 1), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Monday time slot 1: attenuation 105")))
        << error.toStdString();
}

// The port's lock in the real lock folder, where any user can put a file
// first: a lock left by a killed tool (empty, or naming a process that is
// gone, as text or binary) does not keep the port; a running program's lock,
// and what is no lock file, keep it and are left as they are, and nothing
// makes lmtconfig wait.
TEST(EndToEnd, PortLocksInTheLockFolder) {
    REQUIRE_PROGRAMS();
    SimProcess sim;
    ASSERT_TRUE(
        sim.Start({QStringLiteral("lmt67"), QStringLiteral("--baud"), QStringLiteral("0")}));
    // The host's lock folder, not a temporary one, so the cases sit where lmtconfig really looks.
    const QString folder = StalePortLock::LockFolder();
    ASSERT_FALSE(folder.isEmpty());
    const QString lockPath = folder + QLatin1Char('/') + StalePortLock::LockFileName(sim.Pty());
    // The text form of a lock: the simulator's own pid right-justified to ten columns plus a
    // newline, so the lock names a process that is running.
    const QByteArray simPid =
        QByteArray::number(sim.Process()->processId()).rightJustified(10, ' ') + '\n';
    const std::int32_t gone = 4194304; // ids stay below the largest pid_max, 2^22
    // Writes the content, then backdates the modification time by ageSeconds; returns false on any
    // failure so the plant's ASSERT stops the case.
    auto write = [&](const QByteArray& content, int ageSeconds) {
        QFile lock(lockPath);
        if (!lock.open(QIODevice::WriteOnly) || lock.write(content) != content.size())
            return false;
        return lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                QFileDevice::FileModificationTime);
    };
    const struct {
        const char* name;
        std::function<bool()> plant;
        const char* message; // on standard error; none: the download succeeds
    } cases[] = {
        {"empty, left by a killed tool", [&] { return write({}, 5); }, nullptr},
        {"binary, its owner gone",
         [&] { return write(QByteArray(reinterpret_cast<const char*>(&gone), 4), 0); }, nullptr},
        // Older than the serial library's 30 s, after which it deems any lock stale.
        {"UUCP text of a running program", [&] { return write(simPid, 60); },
         "Error: This port is already opened!"},
        {"text that names no process", [&] { return write("lmtsim\n", 60); }, "names no process"},
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(lockPath).constData(), 0666) == 0; },
         "is not a regular file"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        // The previous case's lock or FIFO is removed first, or it would make this plant fail or
        // mix with it.
        QFile::remove(lockPath);
        ASSERT_TRUE(c.plant()) << c.name;
        QElapsedTimer timer;
        timer.start();
        const Batch down = RunLmtconfig(
            {QStringLiteral("--config-dir"), dir.path(), QStringLiteral("--port"), sim.Pty(),
             QStringLiteral("--download"), dir.filePath(QStringLiteral("x.lmt"))},
            15000);
        // Whether the lock survived is noted before it is cleaned up for the next case.
        const bool lockLeft = QFileInfo::exists(lockPath);
        QFile::remove(lockPath);
        // Under 10 s, below the 15 s run limit, shows no case made lmtconfig wait on the lock.
        EXPECT_LT(timer.elapsed(), 10000) << c.name;
        // A null message means the lock was stale and the download must succeed.
        EXPECT_EQ(down.exitCode, c.message ? 1 : 0) << c.name << ": " << down.err.toStdString();
        if (c.message) {
            EXPECT_TRUE(down.err.contains(QLatin1String(c.message))) << down.err.toStdString();
            // Only refused cases require the lock to be left; for stale ones the test does not
            // check what lmtconfig did with it.
            EXPECT_TRUE(lockLeft) << c.name;
        }
    }
}

// What a new user does, in the window, against the simulator on its terminal:
// choose the port, test it, download, edit a day and a bypass period, upload
// with the clock, save and load a file, switch to Dutch.
TEST(EndToEnd, NewUserInTheWindow) {
    REQUIRE_PROGRAMS();
    SimProcess sim;
    ASSERT_TRUE(
        sim.Start({QStringLiteral("lmt67"), QStringLiteral("--baud"), QStringLiteral("0")}));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("venue.lmt"));
    lmt::QtSerialLine line;
    lmt::ScriptedPrompts prompts;
    lmt::ManualClock clock(QDateTime(QDate(2026, 7, 1), QTime(20, 15, 0)));
    MainWindowDeps deps;
    deps.SettingsPath = Settings::PathIn(dir.path());
    deps.Line = &line;
    deps.Messages = &prompts;
    deps.Time = &clock;
    // Only the simulator's terminal is offered, so the port window's list holds just that port.
    deps.Ports = [&] { return QStringList{sim.Pty()}; };
    deps.Locale = QLocale(QLocale::English);
    // Save and load both use the one temporary file, so the load reads back what was saved.
    deps.ChooseSaveFile = [&] { return file; };
    deps.ChooseLoadFile = [&] { return file; };
    MainWindow form(deps);
    form.Link().SetTiming({550, 0}); // the simulator reads at once
    form.show();
    auto trigger = [&](const char* name) {
        Find<QAction>(&form, QString::fromLatin1(name))->trigger();
    };
    auto window = [&](const char* name) { return Find<QWidget>(&form, QString::fromLatin1(name)); };
    // Waits up to 10 s for the transfer's Finished and requires its first argument to be true.
    auto transferDone = [&] {
        QSignalSpy finished(&form.Transfer(), &ConfigTransfer::Finished);
        return (finished.count() == 1 || finished.wait(10000)) && finished.first().first().toBool();
    };

    trigger("ConnectionPort");
    QSignalSpy tested(&form.PortTester(), &PortTest::Finished);
    // Button1 of the port window runs the port test.
    Find<QPushButton>(window("TComForm"), "Button1")->click();
    ASSERT_TRUE(tested.wait(5000));
    ASSERT_FALSE(prompts.Log().isEmpty());
    EXPECT_EQ(prompts.Log().last().text, QStringLiteral("LMT6/7RX Found!"));
    window("TComForm")->close();
    // Closing the port window keeps the chosen port.
    EXPECT_EQ(form.PortName(), sim.Pty());

    trigger("ConnectionDownload");
    ASSERT_TRUE(transferDone());
    // Start times count quarter hours: 36 / 4 = 9, hence 9:00.
    EXPECT_EQ(form.Image().Days[5].Start1, 36); // Friday from the simulator, 9:00

    trigger("ConfigTimeSlots"); // Sunday
    auto* att1 = Find<lmt::config::UpDownButtons>(window("TTimeSlots"), "UpDown4");
    // Two Down clicks take Sunday's first attenuation from 0 to −2 dB, sent below as "02".
    att1->DownButton()->click();
    att1->DownButton()->click();
    window("TTimeSlots")->close();
    trigger("ConfigBypass");
    auto* start3 = Find<CheckedDatePicker>(window("TBypass"), "DateTimePicker3");
    // Ticking the box enables period 3 before its start is set; its end follows to the next day,
    // sent as "260906".
    start3->Box()->click();
    start3->Edit()->setDate(QDate(2026, 9, 5));
    window("TBypass")->close();

    Find<QLineEdit>(&form, QStringLiteral("OperatorName"))->setText(QStringLiteral("New user"));
    trigger("ConnectionUpload");
    ASSERT_TRUE(transferDone());
    // The upload's last prompt, with this caption, marks its success.
    EXPECT_EQ(prompts.Log().last().caption, QStringLiteral("Uploading finished"));
    const QByteArray p = WrittenPayload(sim);
    ASSERT_EQ(p.size(), 476);
    EXPECT_EQ(p.mid(6 * 18, 2), "02"); // Sunday's first attenuation, last of the days
    // 126 + 24 = 150, the start of the third period: 5 to 6 September 2026.
    EXPECT_EQ(p.mid(126 + 24, 12), "260905260906");
    EXPECT_FALSE(sim.WaitForLine(QStringLiteral("WD ok 2026-07-01T20:15"), 5000).isNull());

    trigger("FileSave");
    // A saved file has the full 538 bytes.
    EXPECT_EQ(QFile(file).size(), 538);
    // Att1 is set to 9 so that reading 2 afterwards proves the load restored the saved value.
    form.Image().Days[0].Att1 = 9;
    trigger("FileLoad");
    EXPECT_EQ(form.Image().Days[0].Att1, 2);

    trigger("LangNL");
    // The action's text is translated right away, with no restart.
    EXPECT_EQ(Find<QAction>(&form, QStringLiteral("ConnectionUpload"))->text(),
              QStringLiteral("Instellingen versturen"));
    EXPECT_TRUE(sim.Terminate());
}
