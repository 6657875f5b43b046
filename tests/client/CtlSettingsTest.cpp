// lmtctl's settings-file commands: the words of show-settings and
// diff-settings, and save-settings / load-settings on the client core against
// the scripted server.

#include "ClientRig.h"
#include "SettingsSample.h"

#include <ctl/CtlCommand.h>
#include <ctl/CtlPrompts.h>
#include <ctl/CtlRunner.h>
#include <ctl/CtlSettingsCommands.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ClientRig;
using lmt::test::FakeLimiter;

namespace {

// Checks lmtctl's settings-file commands at two levels: the pure text functions ShowSettingsLines
// and DiffSettingsLines on the sample SettingsFile, and ParseCommand's acceptance of the command
// words. CtlRig then drives whole commands: it builds a ClientCore that answers through CtlPrompts
// and puts a FakeLimiter behind the scripted server. Each Run parses the words, starts a CtlRunner
// and waits for it to finish, and the test then checks the exit code, output, error text, limiter
// memory and frames. Some tests drop or hold back the server's answers to check that a save or
// load still ends within three time-outs and that its error says what is in doubt.
TEST(CtlSettings, ShowSettingsInWords) {
    QStringList expected = {"Threshold: 100 dBA",
                            "Output level: -3.5 dB",
                            "Microphone correction: 0.0 dB",
                            "Maximum attenuation: -30.0 dB",
                            "Sanction duration: 30 s",
                            "Time before sanction: 10.0 s",
                            "Power-up mute: 5.0 s",
                            "Graduated until: 30 June 2026"};
    const char* days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                          "Thursday", "Friday", "Saturday"};
    // The list starts on Sunday. The sample's third time slot falls at 23:00 plus the day's index
    // in minutes, so Sunday reads 23:00 and Saturday reads 23:06.
    for (int d = 0; d < 7; ++d)
        expected
            << QStringLiteral("%1: 08:00 -6 dB, 19:00 0 dB, 23:0%2 -10 dB").arg(days[d]).arg(d);
    // Only the records for 2025 and 2056 appear. The diff test below shows record 5 as (none) in
    // the sample, so records without a value print no line here.
    expected << "Daylight saving 2025: 2025-03-30 01:00 to 2025-10-26 04:00"
             << "Daylight saving 2056: 2056-03-26 02:00 to 2056-10-29 03:00";
    EXPECT_EQ(ctl::ShowSettingsLines(lmt::test::SampleSettingsFile()), expected);
}

TEST(CtlSettings, DiffSettingsNamesWhatDiffers) {
    const SettingsFile a = lmt::test::SampleSettingsFile();
    SettingsFile b = a;
    // Each change below should give exactly one line in the diff.
    b.settings[size_t(FileSetting::Threshold)] = 96;
    b.week[1].SetAttenuation(0, 3);
    // Changing only the year byte moves the 2025 record to 2026, with the same months, days and
    // hours.
    b.daylightSaving[0].year = 26;
    // A default record has no value and is shown as (none).
    b.daylightSaving[31] = {};
    // The fields are year, start month, start day, start hour, end month, end day and end hour.
    // This record therefore reads 2030-03-31 02:00 to 2030-10-27 03:00.
    b.daylightSaving[5] = {30, 3, 31, 2, 10, 27, 3};
    // A graduation date of all 255 is shown as disabled.
    b.graduation = {255, 255, 255};
    // The lines come in the order settings, graduation, days, then daylight-saving records. The
    // record present only in b comes last.
    EXPECT_EQ(
        ctl::DiffSettingsLines(a, b),
        (QStringList{"Threshold: 100 dBA -> 96 dBA", "Graduated until: 30 June 2026 -> disabled",
                     "Monday: 08:00 -6 dB, 19:00 0 dB, 23:01 -10 dB -> "
                     "08:00 -3 dB, 19:00 0 dB, 23:01 -10 dB",
                     "Daylight saving 2025: 2025-03-30 01:00 to 2025-10-26 04:00 -> "
                     "2026-03-30 01:00 to 2026-10-26 04:00",
                     "Daylight saving 2056: 2056-03-26 02:00 to 2056-10-29 03:00 -> (none)",
                     "Daylight saving 2030: (none) -> 2030-03-31 02:00 to 2030-10-27 03:00"}));
    // Identical files give no line at all, not an empty heading.
    EXPECT_TRUE(ctl::DiffSettingsLines(a, a).isEmpty());
}

TEST(CtlSettings, WordsAreCheckedBeforeAnythingIsSent) {
    // One row per word list. ok says whether ParseCommand accepts it, and activate is the flag the
    // parsed command must carry.
    const struct {
        QStringList words;
        bool ok;
        bool activate;
    } rows[] = {
        {{"save-settings", "a.lmt"}, true, false},
        {{"save-settings"}, false, false},
        {{"save-settings", "a.lmt", "b.lmt"}, false, false},
        {{"load-settings", "a.lmt"}, true, false},
        {{"load-settings", "a.lmt", "--activate"}, true, true},
        {{"load-settings", "--activate"}, false, false},
        {{"show-settings", ""}, false, false},
        {{"diff-settings", "a.lmt", "b.lmt"}, true, false},
        {{"diff-settings", "a.lmt"}, false, false},
    };
    // A refused list must still leave a non-empty error for the user.
    for (const auto& r : rows) {
        QString error;
        const auto c = ctl::ParseCommand(r.words, &error);
        EXPECT_EQ(c.has_value(), r.ok) << r.words.join(' ').toStdString();
        if (c)
            EXPECT_EQ(c->activate, r.activate) << r.words.join(' ').toStdString();
        else
            EXPECT_FALSE(error.isEmpty());
    }
}

// A read of area 1 at this address (bank 01).
bool ReadOf(const LimiterMessage& m, int address) {
    // The address is big-endian in Data[4] and Data[5]. For example, Data[4] = 0x02 and Data[5] =
    // 0x30 give 0x230. Data[3] must be 1, the area.
    return m.Command() == 0x88 && m.Data[3] == 1 && (m.Data[4] << 8 | m.Data[5]) == address;
}

// Runs lmtctl commands on a ClientCore against the scripted server, with a FakeLimiter answering
// its frames and a temporary directory for files and the config dir.
struct CtlRig : ClientRig {
    FakeLimiter limiter{server};
    QTemporaryDir dir;
    ctl::Options options;
    // The core below is built with these prompts, so every question it asks gets lmtctl's answer
    // rather than a scripted one.
    ctl::CtlPrompts ctlPrompts; // what lmtctl answers
    std::unique_ptr<ctl::CtlRunner> runner;

    CtlRig() {
        ClientCore::Options o;
        o.netPort = server.Port();
        o.statusPollMs = 0;
        core = std::make_unique<ClientCore>(language, ctlPrompts, o);
        options.host = QStringLiteral("127.0.0.1");
        options.netPort = server.Port();
        // The "no answer for 2000 ms" texts in the tests below come from this value.
        options.timeoutMs = 2000;
        options.configDir = dir.path();
        // Fills the fake limiter's memory with the sample, so a save reads back
        // SampleSettingsBytes().
        lmt::test::HoldSample(limiter);
    }
    // core lives in the ClientRig base, whose members outlive this class's ctlPrompts. The runner
    // holds the core, so it goes first, and the core must go before ctlPrompts does.
    ~CtlRig() {
        runner.reset();
        core.reset(); // it answers through ctlPrompts
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void WriteFile(const char* name, const QByteArray& bytes) const {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns -1 when the words do not parse or the runner does not finish within 20000 ms.
    // Otherwise it returns the runner's exit code.
    int Run(const QStringList& words) {
        QString error;
        const auto command = ctl::ParseCommand(words, &error);
        EXPECT_TRUE(command.has_value()) << error.toStdString();
        if (!command)
            return -1;
        // Each call replaces the previous runner, so Output() and Error() refer to the last
        // command only.
        runner = std::make_unique<ctl::CtlRunner>(*core, options, *command);
        runner->Start();
        if (!WaitForSignal(runner.get(), &ctl::CtlRunner::Finished, 20000,
                           [this] { return runner->Done(); }))
            return -1;
        return runner->ExitCode();
    }
    // The limiter drops the reads of one address; the server keeps reporting
    // its queue meanwhile, as lmtserver does.
    void LoseReadsOf(int address) {
        // The previous handler is captured by value and called for every frame except the reads of
        // this address. A second call would stack another filter on top.
        server.onFrame = [answer = server.onFrame, address](const LimiterMessage& m) {
            if (!ReadOf(m, address))
                answer(m);
        };
        // Every 200 ms the server sends an FDS line and a frame, so traffic keeps arriving across
        // the whole 2000 ms time-out. The tests check that this does not keep the command alive.
        QObject::connect(&fds, &QTimer::timeout, &server, [this] {
            server.Send("FDS: $0A $0A ");
            server.SendFrame(LimiterMessage::Make({0x8A}));
        });
        fds.start(200);
    }
    QTimer fds;
    // Counts the frames with this command byte among everything the limiter has received since the
    // rig was built.
    int Count(uint8_t command) const {
        int n = 0;
        for (const LimiterMessage& m : limiter.received)
            n += m.Command() == command;
        return n;
    }
};

TEST(CtlSettings, SaveSettingsWritesTheFile) {
    CtlRig rig;
    ASSERT_EQ(rig.Run({"save-settings", rig.Path("saved.lmt")}), 0)
        << rig.runner->Error().toStdString();
    EXPECT_EQ(rig.runner->Output(), QStringList{"Saved: " + rig.Path("saved.lmt")});
    QFile f(rig.Path("saved.lmt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared as spaced hex so that a failure shows which bytes differ.
    EXPECT_EQ(f.readAll().toHex(' '), lmt::test::SampleSettingsBytes().toHex(' '));
}

TEST(CtlSettings, LoadSettingsChecksAndActivates) {
    CtlRig rig;
    // With area 1 emptied, every value checked below can only come from this load.
    rig.limiter.area1.clear();
    rig.WriteFile("in.lmt", lmt::test::SampleSettingsBytes());
    ASSERT_EQ(rig.Run({"load-settings", rig.Path("in.lmt"), "--activate"}), 0)
        << rig.runner->Error().toStdString();
    EXPECT_EQ(rig.runner->Output(), (QStringList{"Loaded: " + rig.Path("in.lmt"),
                                                 "Upload history: recorded", "Activated"}));
    // Address 3 ends at 74. The daylight-saving test shows 64 written there first and 74 last,
    // once the settings were read back.
    EXPECT_EQ(rig.limiter.area1.value(3), 74);
    EXPECT_EQ(rig.limiter.area1.value(6), 255);
    EXPECT_EQ(rig.limiter.area1.value(0x203), 2);
    // With --activate, exactly one 0x81 frame is sent.
    EXPECT_EQ(rig.Count(0x81), 1);
}

TEST(CtlSettings, LoadSettingsNamesTheBlockTheLimiterDidNotKeep) {
    CtlRig rig;
    // Drops every 0x87 frame addressed to 0x208. That is 0x200 + 8 × 1, record index 1, which the
    // error calls record 2.
    rig.server.onFrame = [answer = rig.server.onFrame](const LimiterMessage& m) {
        if (!(m.Command() == 0x87 && m.Data[4] == 2 && m.Data[5] == 0x08))
            answer(m);
    };
    rig.WriteFile("in.lmt", lmt::test::SampleSettingsBytes());
    EXPECT_EQ(rig.Run({"load-settings", rig.Path("in.lmt"), "--activate"}), 1);
    EXPECT_EQ(rig.runner->Error(),
              QStringLiteral("the device did not store daylight-saving record 2 (address 0x208); "
                             "the configuration stays marked invalid"));
    // The load stops before the final marker value and before any 0x81 frame.
    EXPECT_EQ(rig.limiter.area1.value(3), 64);
    EXPECT_EQ(rig.Count(0x81), 0);
}

TEST(CtlSettings, BadFilesAreRefusedWithoutTouchingTheLimiter) {
    CtlRig rig;
    // Only the first 300 bytes of the file are kept.
    rig.WriteFile("short.lmt", lmt::test::SampleSettingsBytes().left(300));
    // show-settings refuses the short file with the same text as load-settings.
    for (const char* verb : {"load-settings", "show-settings"}) {
        EXPECT_EQ(rig.Run({verb, rig.Path("short.lmt")}), 1) << verb;
        EXPECT_EQ(rig.runner->Error(), rig.Path("short.lmt") + ": Invalid configuration file!");
    }
    // The first file does not exist, and the error names it first.
    EXPECT_EQ(rig.Run({"diff-settings", rig.Path("none.lmt"), rig.Path("short.lmt")}), 1);
    EXPECT_TRUE(rig.runner->Error().startsWith(rig.Path("none.lmt") + ": "));
    // A bad file is refused before any connection is made, so the limiter sees nothing.
    EXPECT_FALSE(rig.server.HasConnection());
    EXPECT_TRUE(rig.limiter.received.isEmpty());
}

TEST(CtlSettings, ValuesOutOfRangeAreRefusedBeforeConnecting) {
    // Each row changes one value of the sample and gives the error that load-settings must print
    // after the file's path.
    const struct {
        std::function<void(SettingsFile&)> change;
        const char* error;
    } rows[] = {
        {[](SettingsFile& f) { f.settings[size_t(FileSetting::Threshold)] = 255; },
         "Threshold: 255 dBA is outside 70 dBA to 120 dBA"},
        {[](SettingsFile& f) {
             // week[4] is Thursday, and time slots are counted from 1 in the message.
             f.week[4] = {{255, 255, 255, 255, 255, 255, 255, 255, 255}};
         },
         "Thursday, time slot 1: 255:255 is not a time of day"},
        {[](SettingsFile& f) { f.daylightSaving[9] = {30, 13, 1, 2, 10, 27, 3}; },
         "daylight-saving record 10, start: 2030-13-01 is not a date"},
        {[](SettingsFile& f) {
             // The year byte 26 is printed as 2026. Month 13 and day 40 are both out of range.
             f.graduation = {26, 13, 40};
         },
         "graduation date: 2026-13-40 is not a date"},
    };
    for (const auto& r : rows) {
        // A fresh rig per row, so the connection and frame checks see only this row's run.
        CtlRig rig;
        SettingsFile f = lmt::test::SampleSettingsFile();
        r.change(f);
        rig.WriteFile("bad.lmt", f.ToBytes());
        EXPECT_EQ(rig.Run({"load-settings", rig.Path("bad.lmt")}), 1);
        EXPECT_EQ(rig.runner->Error(), rig.Path("bad.lmt") + ": " + QString::fromUtf8(r.error));
        EXPECT_FALSE(rig.server.HasConnection());
        EXPECT_TRUE(rig.limiter.received.isEmpty());
    }
}

// One lost answer ends a save within the time-out, naming what was not read,
// while the server keeps reporting its queue.
TEST(CtlSettings, SaveSettingsWithALostAnswerEndsInTime) {
    CtlRig rig;
    // 0x230 is 0x200 + 8 × 6, record index 6, which the error names record 7.
    rig.LoseReadsOf(0x230);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(rig.Run({"save-settings", rig.Path("saved.lmt")}), 1);
    // The bound is three time-outs, 6000 ms. The error says only one time-out passed without an
    // answer.
    EXPECT_LT(clock.elapsed(), 3 * rig.options.timeoutMs);
    EXPECT_EQ(rig.runner->Error(), QStringLiteral("no answer for 2000 ms; not read: "
                                                  "daylight-saving record 7; no file was written"));
    EXPECT_FALSE(QFile::exists(rig.Path("saved.lmt")));
}

TEST(CtlSettings, LoadSettingsWithALostAnswerSaysWhatReachedTheLimiter) {
    CtlRig rig;
    // 0x298 is 0x200 + 8 × 19, record index 19. Its read-back is lost, so the error lists records
    // 1-19 and 21-32 as confirmed and 20 as not.
    rig.LoseReadsOf(0x298);
    rig.WriteFile("in.lmt", lmt::test::SampleSettingsBytes());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(rig.Run({"load-settings", rig.Path("in.lmt"), "--activate"}), 1);
    EXPECT_LT(clock.elapsed(), 3 * rig.options.timeoutMs);
    EXPECT_EQ(rig.runner->Error(),
              QStringLiteral("no answer for 2000 ms before the settings were checked; read back "
                             "as written: configuration marker, system settings, time-slot times, "
                             "time-slot attenuations, daylight-saving records 1-19, 21-32, "
                             "graduation date; not confirmed: daylight-saving record 20; the "
                             "configuration stays marked invalid"));
    // As when a write is dropped, the marker keeps its first value and nothing is activated.
    EXPECT_EQ(rig.limiter.area1.value(3), 64);
    EXPECT_EQ(rig.Count(0x81), 0);
}

// A server whose queue never empties (FDS lines that keep coming) does not keep
// a load alive: it ends within the time-out, saying what is in doubt.
TEST(CtlSettings, LoadSettingsWithAServerThatStaysBusyEndsInTime) {
    CtlRig rig;
    // Every answered frame is followed by an FDS line. The timer below keeps sending them even
    // when no frame comes in.
    rig.server.onFrame = [&rig, answer = rig.server.onFrame](const LimiterMessage& m) {
        answer(m);
        rig.server.Send("FDS: $09 $0A ");
    };
    QObject::connect(&rig.fds, &QTimer::timeout, &rig.server,
                     [&rig] { rig.server.Send("FDS: $09 $0A "); });
    rig.fds.start(200);
    rig.WriteFile("in.lmt", lmt::test::SampleSettingsBytes());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(rig.Run({"load-settings", rig.Path("in.lmt"), "--activate"}), 1);
    EXPECT_LT(clock.elapsed(), 3 * rig.options.timeoutMs);
    // Here the settings did read back. What stays unconfirmed is only the marker and the
    // activation, which the server did not report as sent.
    EXPECT_EQ(rig.runner->Error(),
              QStringLiteral("time-out waiting for the server to send the writes: the settings "
                             "read back as written, but the configuration-valid marker and the "
                             "activation may not have reached the limiter"));
}

// The server going away while the change is recorded is what ended the load.
TEST(CtlSettings, LoadSettingsSaysTheConnectionClosed) {
    CtlRig rig;
    rig.server.onFrame = [&rig, answer = rig.server.onFrame](const LimiterMessage& m) {
        // The connection closes at the first read of 0x2002, the address the history mark is
        // written near in the daylight-saving test. The error says no write had been read back by
        // then.
        if (ReadOf(m, 0x2002))
            rig.server.CloseConnection();
        else
            answer(m);
    };
    rig.WriteFile("in.lmt", lmt::test::SampleSettingsBytes());
    EXPECT_EQ(rig.Run({"load-settings", rig.Path("in.lmt")}), 1);
    EXPECT_EQ(rig.runner->Error(),
              QStringLiteral("the server closed the connection before the settings were "
                             "checked; no write was read back; the configuration may be marked "
                             "invalid"));
}

} // namespace
