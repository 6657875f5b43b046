/*
 * Unit tests of FirmwareUpload against a FakeLimiterLine, with no real port. Rig builds one upload
 * with shortened timing and records each step, the final result and the last progress it signals;
 * RunFile starts an upload and then runs the event loop until Finished. The tests compare the
 * fake's counters (resets, probes, block writes, ends) and the image it stored with the words
 * ImageOf parses from the same file. They also check the prompts the upload asks, and that the
 * line is handed back at the link's baud rate. Failures are arranged case by case by changing the
 * fake line or the Options before the run.
 */
#include "FakeLimiterLine.h"
#include "Wait.h"
#include <core/firmware/FirmwareUpload.h>

#include <support/BuildPaths.h>
#include <support/ScriptedPrompts.h>
#include <support/TempDir.h>

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace lmt;
using Step = FirmwareUpload::Step;

namespace {

// small.hex is resolved once and shared by every test in this file.
const QString SmallHex = lmt::test::FirmwareFixture(QStringLiteral("small.hex"));

// Uses EXPECT rather than ASSERT because it returns a value; on failure it still returns the
// result's image, and the caller's comparison fails.
FirmwareImage ImageOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const HexReadResult result = ReadHexImage(file);
    EXPECT_TRUE(result.Ok) << result.Error.toStdString();
    return result.Image;
}

// One upload over a fake limiter, with protocol times cut down so a time-out
// costs milliseconds.
struct Rig {
    FakeLimiterLine line;
    ScriptedPrompts prompts;
    FirmwareUpload upload{prompts};
    QList<Step> steps;
    std::optional<bool> finished;
    // Starts at -1, -1 so that "no progress signal at all" differs from a signal of 0, 0.
    std::pair<qint64, qint64> progress{-1, -1};

    Rig() {
        // Opened at the link rate, because the tests check that the upload hands the line back at
        // this same rate.
        line.Open(QStringLiteral("ttyLMT"), boot::LinkBaud);
        FirmwareUpload::Timing t;
        // Short waits make every time-out path finish in milliseconds instead of protocol seconds.
        t.AckWaitMs = 20;
        t.ProbeTickMs = 5;
        t.AnswerTimeoutMs = 80;
        t.ReadSliceBytes = 300;
        upload.SetTiming(t);
        // Connected before any upload starts, so the first step, ReadingFile, is recorded as well.
        QObject::connect(&upload, &FirmwareUpload::StepChanged, [this](Step s) { steps << s; });
        QObject::connect(&upload, &FirmwareUpload::Finished, [this](bool ok) { finished = ok; });
        QObject::connect(&upload, &FirmwareUpload::ProgressChanged, [this](qint64 v, qint64 m) {
            progress = {v, m};
        });
    }
    // False if Finished does not come within 10000 ms.
    bool Wait() {
        WaitForSignal(&upload, &FirmwareUpload::Finished, 10000,
                      [this] { return finished.has_value(); });
        return finished.has_value();
    }
    bool RunFile(const QString& path, const FirmwareUpload::Options& options = {}) {
        // A refusal to start returns at once without waiting; an invalid file still starts and
        // then fails through Finished.
        if (!upload.UploadFile(path, line, options))
            return false;
        return Wait();
    }
};

} // namespace

TEST(FirmwareUpload, ResetProbeBlocksAndEnd) {
    Rig rig;
    ASSERT_TRUE(rig.RunFile(SmallHex));
    EXPECT_TRUE(*rig.finished);
    EXPECT_EQ(rig.steps, (QList<Step>{Step::ReadingFile, Step::ResettingLmt,
                                      Step::UploadingFirmware, Step::Ready}));
    // Exactly one prompt, the amplifier warning, on a good run.
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    const auto& asked = rig.prompts.Log()[0];
    EXPECT_EQ(asked.kind, Prompts::Kind::Warning);
    EXPECT_EQ(asked.caption, QStringLiteral("IMPORTANT!"));
    EXPECT_EQ(asked.text, QStringLiteral("Switch off your amplifiers before uploading!!!"));

    const FirmwareImage image = ImageOf(SmallHex);
    EXPECT_EQ(rig.line.resets, 1);
    EXPECT_GE(rig.line.probes, 1);
    EXPECT_EQ(rig.line.badMessages, 0); // every message at its own baud rate
    EXPECT_EQ(rig.line.ends, 1);
    // Each programmed block once, in order; erased blocks left out.
    QList<int> expected;
    // A block is four words, so block b is written at word address 4*b; for example, block 2 goes
    // to address 8.
    for (int b = 0; b < ImageBlocks; ++b)
        if (!image.BlockErased(b))
            expected << 4 * b;
    EXPECT_EQ(rig.line.blockWrites, expected);
    EXPECT_EQ(expected.size(), 34);
    EXPECT_EQ(rig.line.stored, image);
    // Progress ends with value and maximum both equal to the number of blocks sent.
    EXPECT_EQ(rig.progress, std::make_pair(qint64(34), qint64(34)));
    EXPECT_EQ(rig.line.Baud(), boot::LinkBaud); // handed back at the link's rate
    EXPECT_FALSE(rig.upload.Running());
    EXPECT_TRUE(rig.upload.ErrorText().isEmpty());
}

struct PathCase {
    const char* name;
    // Changes the rig or the Options before the run; check then adds assertions of its own after
    // the common ones.
    std::function<void(Rig&, FirmwareUpload::Options&)> arrange;
    bool ok;
    const char* error;
    std::function<void(Rig&)> check;
};

TEST(FirmwareUpload, ErrorPaths) {
    const FirmwareImage image = ImageOf(SmallHex);
    const PathCase cases[] = {
        {"no bootloader", [](Rig& r, auto&) { r.line.bootloaderPresent = false; }, false,
         "No answer from the bootloader",
         [](Rig& r) {
             // At least two probes, because with no answer F0 is sent again at each probe tick
             // until the answer time-out.
             EXPECT_GE(r.line.probes, 2); // F0 again at every tick
             EXPECT_TRUE(r.line.blockWrites.isEmpty());
             EXPECT_EQ(r.line.ends, 0);
         }},
        {"block rejected five times",
         [](Rig& r, auto&) { r.line.blockAnswer = [](int, int) { return boot::Rejected; }; }, false,
         "Block at word address 0000 rejected 5 times",
         [](Rig& r) { EXPECT_EQ(r.line.blockWrites, QList<int>(5, 0)); }},
        {"block taken at the fifth transmission",
         [](Rig& r, auto&) {
             // n counts the transmissions of that block: the first four get Rejected, and the
             // fifth is accepted, so address 4 is written five times.
             r.line.blockAnswer = [](int address, int n) {
                 return address == 4 && n < 5 ? boot::Rejected : boot::Accepted;
             };
         },
         true, "",
         [&](Rig& r) {
             EXPECT_EQ(r.line.blockWrites.count(4), 5);
             EXPECT_EQ(r.line.stored, image);
         }},
        {"silence after a block",
         [](Rig& r, auto&) {
             // An answer of 0 means no answer at all; the upload treats it as silence, not as a
             // rejection.
             r.line.blockAnswer = [](int address, int) {
                 return address == 8 ? 0 : boot::Accepted;
             };
         },
         false, "No answer from the bootloader to the block at word address 0008",
         [](Rig& r) {
             // Blocks 0, 4 and 8 each go out once; after silence the upload stops without sending
             // the block again.
             EXPECT_EQ(r.line.blockWrites, (QList<int>{0, 4, 8})); // no second try on silence
             EXPECT_EQ(r.line.ends, 0);
         }},
        {"end not confirmed", [](Rig& r, auto&) { r.line.confirmEnd = false; }, false,
         "The bootloader did not confirm the end of the upload",
         [&](Rig& r) {
             EXPECT_EQ(r.line.ends, 1);
             EXPECT_EQ(r.line.stored, image);
         }},
        {"reset never acknowledged", [](Rig& r, auto&) { r.line.ackReset = false; }, true, "",
         [](Rig& r) { EXPECT_EQ(r.line.resets, 3); }},
        {"limiter not connected", [](Rig&, auto& o) { o.LimiterConnected = false; }, false,
         "The limiter is not connected",
         [](Rig& r) {
             // Fails before any reset or probe, but only after the amplifier warning has been
             // shown.
             EXPECT_EQ(r.line.resets, 0);
             EXPECT_EQ(r.line.probes, 0);
             EXPECT_EQ(r.prompts.Log().size(), 1); // the amplifier warning came first
         }},
        {"service mode finds the bootloader on the default port",
         [](Rig&, auto& o) {
             o.ServiceMode = true;
             o.LimiterConnected = false;
             o.BootPort = QStringLiteral("ttyDefault");
         },
         true, "",
         [&](Rig& r) {
             // Service mode asks nothing, sends no reset, and moves the line onto BootPort.
             EXPECT_TRUE(r.prompts.Log().isEmpty());
             EXPECT_EQ(r.line.resets, 0);
             EXPECT_EQ(r.line.Name(), QStringLiteral("ttyDefault"));
             EXPECT_EQ(r.line.stored, image);
         }},
        {"default port does not open",
         [](Rig& r, auto& o) {
             o.ServiceMode = true;
             o.LimiterConnected = false;
             o.BootPort = QStringLiteral("ttyGone");
             // Only ttyLMT can be opened, so switching to ttyGone fails before any probe is sent.
             r.line.openable = QStringList{QStringLiteral("ttyLMT")};
         },
         false, "ttyGone: not open", [](Rig& r) { EXPECT_EQ(r.line.probes, 0); }},
        {"line unplugged during the blocks",
         [](Rig& r, auto&) {
             // r is captured by reference so that the answer for address 8 can unplug the same
             // fake line.
             r.line.blockAnswer = [&r](int address, int) {
                 if (address == 8)
                     r.line.Unplug();
                 return address == 8 ? 0 : boot::Accepted;
             };
         },
         false, "Serial port failed: device unplugged", [](Rig&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case, so counters and signals never carry over from one case to the
        // next.
        Rig rig;
        FirmwareUpload::Options options;
        c.arrange(rig, options);
        ASSERT_TRUE(rig.RunFile(SmallHex, options));
        EXPECT_EQ(*rig.finished, c.ok);
        EXPECT_EQ(rig.steps.last(), c.ok ? Step::Ready : Step::Error);
        EXPECT_EQ(rig.upload.ErrorText().toStdString(), c.error);
        EXPECT_EQ(rig.line.badMessages, 0);
        // The baud rate is checked only when the case leaves the line open.
        if (rig.line.IsOpen()) {
            EXPECT_EQ(rig.line.Baud(), boot::LinkBaud);
        }
        c.check(rig);
    }
}

// A file that cannot be flashed as a whole is refused after reading, before
// anything goes to the limiter: no amplifier warning, no reset, no probe.
TEST(FirmwareUpload, InvalidFileLeavesTheLineAlone) {
    QFile small(SmallHex);
    ASSERT_TRUE(small.open(QIODevice::ReadOnly));
    const QByteArray content = small.readAll();
    // content.left(end) keeps everything before the end record, so that case is the same file
    // without its end record.
    const qsizetype end = content.indexOf(":00000001FF");
    ASSERT_GT(end, 0);
    const struct {
        const char* name;
        QByteArray file;
        const char* error;
    } cases[] = {
        {"bad checksum", ":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FE\r\n",
         "Line 2: checksum wrong"},
        {"cut before the end record", content.left(end),
         "no end record (type 01): the file is incomplete"},
        {"empty", "", "no end record (type 01): the file is incomplete"},
        {"address and end records only", ":020000040000FA\r\n:00000001FF\r\n",
         "no program words below word address 1F00: nothing to upload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lmt::test::TempDir dir;
        const QString path = dir.Write(QStringLiteral("LMT9.SSF"), c.file);
        Rig rig;
        ASSERT_TRUE(rig.RunFile(path));
        EXPECT_FALSE(*rig.finished);
        // An invalid file stops at InvalidFile, right after reading, and never reaches the reset.
        EXPECT_EQ(rig.steps, (QList<Step>{Step::ReadingFile, Step::InvalidFile}));
        EXPECT_EQ(rig.upload.ErrorText().toStdString(), c.error);
        EXPECT_TRUE(rig.line.Written().isEmpty());
        EXPECT_EQ(rig.line.resets + rig.line.probes + rig.line.ends, 0);
        EXPECT_TRUE(rig.prompts.Log().isEmpty());
        EXPECT_FALSE(rig.upload.Running());
    }
}

TEST(FirmwareUpload, FileThatCannotBeOpenedAsksRetryOrCancel) {
    lmt::test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("missing.hex"));
    Rig rig;
    // Retry and then Cancel: the open is attempted twice, then UploadFile returns false without
    // any step.
    rig.prompts.Script(Prompts::Retry);
    rig.prompts.Script(Prompts::Cancel);
    EXPECT_FALSE(rig.upload.UploadFile(path, rig.line, {}));
    ASSERT_EQ(rig.prompts.Log().size(), 2);
    for (const auto& asked : rig.prompts.Log()) {
        EXPECT_EQ(asked.kind, Prompts::Kind::Warning);
        EXPECT_EQ(asked.caption, QStringLiteral("Error while opening file"));
        EXPECT_EQ(asked.text,
                  QStringLiteral("Unable to open the file '") + path + QStringLiteral("'."));
        EXPECT_EQ(asked.buttons, Prompts::Retry | Prompts::Cancel);
    }
    EXPECT_TRUE(rig.steps.isEmpty());
    EXPECT_FALSE(rig.upload.Running());
}

TEST(FirmwareUpload, ClosingConnectionsIsAskedOnlyWithClients) {
    ScriptedPrompts prompts;
    // With no clients the answer is yes without asking; otherwise the user's Yes or No decides.
    EXPECT_TRUE(FirmwareUpload::ConfirmCloseConnections(prompts, 0));
    EXPECT_TRUE(prompts.Log().isEmpty());
    prompts.Script(Prompts::No);
    EXPECT_FALSE(FirmwareUpload::ConfirmCloseConnections(prompts, 2));
    prompts.Script(Prompts::Yes);
    EXPECT_TRUE(FirmwareUpload::ConfirmCloseConnections(prompts, 1));
    ASSERT_EQ(prompts.Log().size(), 2);
    EXPECT_EQ(prompts.Log()[0].caption, QStringLiteral("Close all connections"));
    EXPECT_EQ(prompts.Log()[0].text,
              QStringLiteral(
                  "Warning: All network connections have to be closed!\rDo you want to continu?"));
    EXPECT_EQ(prompts.Log()[0].buttons, Prompts::Yes | Prompts::No);
    EXPECT_EQ(prompts.Log()[0].kind, Prompts::Kind::Warning);
}

TEST(FirmwareUpload, FoundBootloaderStartsAtTheBlocks) {
    Rig rig;
    FirmwareUpload::Options options;
    // Entry::Blocks skips reset and probe: the first byte on the line is a block command.
    options.Start = FirmwareUpload::Entry::Blocks;
    options.ServiceMode = true;
    options.LimiterConnected = false;
    // With this entry point BootPort is not used; the line keeps its name.
    options.BootPort = QStringLiteral("ttyDefault"); // it answered here, not there
    ASSERT_TRUE(rig.upload.UploadImage(ImageOf(SmallHex), rig.line, options));
    ASSERT_TRUE(rig.Wait());
    EXPECT_TRUE(*rig.finished);
    EXPECT_EQ(uint8_t(rig.line.Written().at(0)), boot::Block);
    EXPECT_EQ(rig.line.resets + rig.line.probes, 0);
    EXPECT_EQ(rig.line.Name(), QStringLiteral("ttyLMT"));
    EXPECT_EQ(rig.steps, (QList<Step>{Step::UploadingFirmware, Step::Ready}));
    EXPECT_EQ(rig.line.stored, ImageOf(SmallHex));
}

TEST(FirmwareUpload, AbortGivesTheLineBack) {
    Rig rig;
    // With no bootloader the upload keeps probing, so it is still running when Abort arrives.
    rig.line.bootloaderPresent = false;
    QObject::connect(&rig.upload, &FirmwareUpload::StepChanged, [&](Step s) {
        if (s == Step::UploadingFirmware)
            QTimer::singleShot(0, &rig.upload, [&] { rig.upload.Abort(); });
    });
    ASSERT_TRUE(rig.RunFile(SmallHex));
    EXPECT_FALSE(*rig.finished);
    EXPECT_EQ(rig.upload.ErrorText(), QStringLiteral("Upload aborted"));
    // The line is back at the link rate after an abort, just as after a finished upload.
    EXPECT_EQ(rig.line.Baud(), boot::LinkBaud);
    EXPECT_FALSE(rig.upload.Running());
}
