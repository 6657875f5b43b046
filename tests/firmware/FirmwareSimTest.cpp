// One upload into the simulator's bootloader over a pseudo-terminal: the
// limiter is logged in like the server's engine does it, reset by the upload,
// and the image the bootloader stored must equal the file's words.
#include "Frame.h"
#include "Login.h"
#include "QtSerialLine.h"
#include "Wait.h"
#include <core/firmware/FirmwareUpload.h>
#include <core/firmware/HexImage.h>

#include <support/BuildPaths.h>
#include <support/Process.h>
#include <support/ScriptedPrompts.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace lmt;

namespace {

// 8B, the limiter's challenge 8C, our 8D; every frame from the limiter is
// acknowledged. True once the limiter greets with 8A.
bool LogIn(SerialLine& line) {
    // The reader lives outside the handler so that bytes of a frame split over two ReadyRead calls
    // are collected into one event.
    FrameReader reader;
    bool greeted = false;
    // The handler is connected before 8B is written, so an answer that arrives during the wait is
    // never missed. It is disconnected at the end so that the upload's later traffic gets no ACKs
    // or 8D answers from it.
    const auto conn = QObject::connect(&line, &SerialLine::ReadyRead, [&] {
        std::vector<FrameEvent> events;
        reader.Feed(line.ReadAll(), events);
        for (const auto& e : events) {
            // Only whole frames are answered; other event kinds get no acknowledgement.
            if (e.kind != FrameEvent::Kind::Frame)
                continue;
            line.Write(QByteArray(1, char(ACK)));
            if (e.message.Command() == 0x8C) {
                uint8_t r1 = 0, r2 = 0;
                // r1 and r2 are derived from data bytes 2 and 3 of the 8C challenge and sent back
                // as the payload of 8D.
                ItIsIResult(e.message.Data[2], e.message.Data[3], r1, r2);
                line.Write(EncodeFrame(LimiterMessage::Make({0x8D, r1, r2})));
            } else if (e.message.Command() == 0x8A) {
                greeted = true;
            }
        }
    });
    line.Write(EncodeFrame(LimiterMessage::Make({0x8B})));
    // Gives up after 5000 ms or as soon as the predicate sees greeted; the result comes from
    // greeted, not from the wait.
    WaitForSignal(&line, &SerialLine::ReadyRead, 5000, [&] { return greeted; });
    QObject::disconnect(conn);
    return greeted;
}

} // namespace

// Logs in over the simulator's pseudo-terminal, uploads full.hex through FirmwareUpload, and
// compares the file the simulator wrote with the upload's own parsed image, word by word.
TEST(FirmwareSim, UploadIntoTheSimulatorsBootloader) {
    // A missing simulator binary skips the test instead of failing it.
    if (!QFileInfo::exists(test::ProgramPath(QStringLiteral("lmtsim"))))
        GTEST_SKIP() << "lmtsim is not built";
    QTemporaryDir dir;
    const QString stored = dir.filePath(QStringLiteral("stored.bin"));
    test::SimProcess sim;
    // The stored path in the temporary directory is the file that is read back and compared after
    // the upload.
    ASSERT_TRUE(sim.Start({QStringLiteral("lmt9"), QStringLiteral("--baud"), QStringLiteral("0"),
                           QStringLiteral("--image-out"), stored}))
        << sim.ErrorOutput().toStdString();

    QtSerialLine line;
    ASSERT_TRUE(line.Open(sim.Pty(), 38400)) << line.ErrorString().toStdString();
    ASSERT_TRUE(LogIn(line));

    const QString path = lmt::test::FirmwareFixture(QStringLiteral("full.hex"));
    ScriptedPrompts prompts;
    FirmwareUpload upload(prompts);
    // Stays empty until Finished fires, so a time-out can be told apart from a failed upload.
    std::optional<bool> finished;
    QObject::connect(&upload, &FirmwareUpload::Finished, [&](bool ok) { finished = ok; });
    // True here only means the upload started; its result arrives through Finished.
    ASSERT_TRUE(upload.UploadFile(path, line, {}));
    WaitForSignal(&upload, &FirmwareUpload::Finished, 60000, [&] { return finished.has_value(); });
    ASSERT_TRUE(finished.has_value());
    ASSERT_TRUE(*finished) << upload.ErrorText().toStdString();
    // More than 1000 blocks shows that the upload covered most of the image, not just a few
    // blocks.
    EXPECT_GT(upload.BlocksTotal(), 1000);

    // The simulator writes its image before it reports the upload complete.
    const QString done = sim.WaitForLine(QStringLiteral("UPLOAD complete"), 5000);
    ASSERT_FALSE(done.isNull()) << sim.AllOutput().toStdString();
    // The simulator's block count must equal the number of blocks the upload reports sending.
    EXPECT_TRUE(done.contains(QStringLiteral("blocks=%1").arg(upload.BlocksTotal())))
        << done.toStdString();
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Two bytes per image word.
    ASSERT_EQ(bytes.size(), ImageWords * 2);
    int mismatches = 0;
    for (int k = 0; k < ImageWords; ++k) {
        // The low byte comes first: bytes 34 12 give the word 0x1234.
        const uint16_t word = uint16_t(uint8_t(bytes[2 * k]) | uint8_t(bytes[2 * k + 1]) << 8);
        // Mismatches are counted rather than asserted one by one, so a bad image fails with one
        // line instead of thousands.
        mismatches += word != upload.Image().Words[size_t(k)];
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(sim.Terminate());
}

// The same without windows, as a site would run it: lmtserver finds the
// limiter on the port, uploads, prints its percent lines and exits 0.
TEST(FirmwareSim, LmtserverUploadsFromTheCommandLine) {
    const QString server = test::ProgramPath(QStringLiteral("lmtserver"));
    // Both binaries are needed; if either is missing, the test is skipped.
    if (!QFileInfo::exists(test::ProgramPath(QStringLiteral("lmtsim"))) ||
        !QFileInfo::exists(server))
        GTEST_SKIP() << "lmtsim or lmtserver is not built";
    QTemporaryDir dir;
    const QString stored = dir.filePath(QStringLiteral("stored.bin"));
    test::SimProcess sim;
    ASSERT_TRUE(sim.Start({QStringLiteral("lmt9"), QStringLiteral("--baud"), QStringLiteral("0"),
                           QStringLiteral("--image-out"), stored}))
        << sim.ErrorOutput().toStdString();

    const QString path = lmt::test::FirmwareFixture(QStringLiteral("full.hex"));
    test::ChildProcess upload;
    ASSERT_TRUE(upload.Start(
        server, {QStringLiteral("--port"), sim.Pty(), QStringLiteral("--upload-firmware"), path}));
    // 60000 ms allows time for a whole image; a time-out fails the test before the exit code is
    // read.
    ASSERT_TRUE(upload.Process()->waitForFinished(60000));
    EXPECT_EQ(upload.ExitCode(), 0) << upload.ErrorOutput().toStdString();
    // Appends the standard output still unread in the process, so lines printed just before exit
    // are also searched.
    const QString out =
        upload.AllOutput() + QString::fromUtf8(upload.Process()->readAllStandardOutput());
    // Eleven lines must appear, from "0 %\n" up to "100 %\n" in steps of ten.
    for (int percent = 0; percent <= 100; percent += 10)
        EXPECT_TRUE(out.contains(QStringLiteral("%1 %\n").arg(percent))) << out.toStdString();

    ASSERT_FALSE(sim.WaitForLine(QStringLiteral("UPLOAD complete"), 5000).isNull());
    QFile hex(path), file(stored);
    ASSERT_TRUE(hex.open(QIODevice::ReadOnly));
    // The expected words come from parsing the hex file directly, independent of the server.
    const HexReadResult expected = ReadHexImage(hex);
    ASSERT_TRUE(expected.Ok);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), ImageWords * 2);
    int mismatches = 0;
    for (int k = 0; k < ImageWords; ++k) {
        const uint16_t word = uint16_t(uint8_t(bytes[2 * k]) | uint8_t(bytes[2 * k + 1]) << 8);
        mismatches += word != expected.Image.Words[size_t(k)];
    }
    EXPECT_EQ(mismatches, 0);

    // A file that is not Intel HEX, or one cut short at a line boundary (every
    // line correct, the end record and half the program missing), never
    // touches the limiter: exit 1 with the reason, no reset, flash unchanged.
    const QByteArray flashed = bytes;
    // ReadHexImage left the file position at the end, so the file is rewound before its lines are
    // read.
    ASSERT_TRUE(hex.seek(0));
    // Splitting at '\n' keeps each '\r', so the half file keeps CR LF endings; of 2001 lines, the
    // first 1000 are kept, and the end record is not among them.
    const QList<QByteArray> lines = hex.readAll().split('\n');
    QByteArray half;
    for (qsizetype i = 0; i < lines.size() / 2; ++i)
        half += lines[i] + '\n';
    const struct {
        const char* name;
        QByteArray content;
        const char* reason;
    } refusals[] = {
        {"bad.hex", ":10000000ZZ\n", "Invalid file: Line 1: invalid character"},
        {"truncated.hex", half, "Invalid file: no end record (type 01)"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        QFile bad(dir.filePath(QLatin1String(r.name)));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(r.content);
        bad.close();
        test::ChildProcess refused;
        ASSERT_TRUE(refused.Start(server, {QStringLiteral("--port"), sim.Pty(),
                                           QStringLiteral("--upload-firmware"), bad.fileName()}));
        ASSERT_TRUE(refused.Process()->waitForFinished(30000));
        // Exit code 1 marks a refused file, in contrast to 0 for the good upload above.
        EXPECT_EQ(refused.ExitCode(), 1);
        EXPECT_TRUE(refused.ErrorOutput().contains(QStringLiteral("firmware upload failed: ") +
                                                   QLatin1String(r.reason)))
            << refused.ErrorOutput().toStdString();
    }
    // The one RESET comes from the good upload; none of the refused files may add another.
    EXPECT_EQ(sim.AllOutput().count(QStringLiteral("RESET")), 1) << sim.AllOutput().toStdString();
    // Reopening reads the stored file from the start, as the simulator may have rewritten it.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), flashed);
    EXPECT_TRUE(sim.Terminate());
}
