// The "FirmwareUpload" window and the upload's wiring: an invalid file, a file
// that does not open, the question about connected clients, the bootloader
// that service mode finds, and a whole upload into lmtsim.
#include "DesktopHarness.h"
#include "FakeLimiterLine.h"
#include "QtSerialLine.h"
#include "ReadableText.h"
#include <ui/FirmwareUploadWindow.h>
#include <ui/ServiceMode.h>

#include <support/BuildPaths.h>
#include <support/RawClient.h>

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

using namespace lmt;
using namespace lmt::server;
using Step = FirmwareUpload::Step;

namespace {

// Every upload in these tests uses this file, and FixtureImage reads the same file, so what the
// target stored can be compared with what was sent.
const QString kSmallHex = lmt::test::FirmwareFixture(QStringLiteral("small.hex"));

// If the fixture does not open, this returns a default-constructed image instead of reading one.
FirmwareImage FixtureImage() {
    QFile f(kSmallHex);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // ReadHexImage returns more than the image; only the image is kept.
    return ReadHexImage(f).Image;
}

} // namespace

TEST(UploadWindow, StepsNotReachedStayReadable) {
    FirmwareUploadWindow window;
    window.show();
    // No upload has started, so all four step labels are disabled; their disabled text colour
    // against the disabled window colour must still reach MinimumTextContrast.
    for (const char* name : {"ReadingFile", "ResettingLMT", "UploadingNewFirmware", "Ready"}) {
        auto* label = window.findChild<QLabel*>(QLatin1String(name));
        ASSERT_TRUE(label) << name;
        ASSERT_FALSE(label->isEnabled());
        const QPalette& p = label->palette();
        EXPECT_GE(ContrastRatio(p.color(QPalette::Disabled, QPalette::WindowText),
                                p.color(QPalette::Disabled, QPalette::Window)),
                  MinimumTextContrast)
            << name;
    }
}

TEST(UploadWindow, InvalidFileStopsAfterReading) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    h.windows->Service().Enter();
    // A harness built without a serial line owns a FakeSerialLine, so this cast holds only for the
    // default harness.
    auto& fake = static_cast<FakeSerialLine&>(*h.line);
    // The first record is well formed; the second holds the non-hex characters "ZZ", which makes
    // the file invalid after reading has begun.
    h.firmwareFile =
        h.dir.Write(QStringLiteral("bad.hex"),
                    ":0400000001020304F2\r\n:10000000ZZ0102030405060708090A0B0C0D0E0F78\r\n");
    FirmwareUploadWindow& w = h.windows->UploadWindow();
    // Finished is emitted by the FirmwareUpload and Began by the controller; both spies exist
    // before the trigger so no emission is missed.
    QSignalSpy finished(&h.windows->Uploads().Upload(), &FirmwareUpload::Finished);
    QSignalSpy began(&h.windows->Uploads(), &UploadController::Began);

    h.Menu().serviceUpdateFirmware->trigger();
    // The count check covers a Began emitted synchronously inside trigger(), where wait() alone
    // would wait for a second emission.
    ASSERT_TRUE(began.count() > 0 || began.wait(3000));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("FirmwareUpload"));
    EXPECT_FALSE(h.Main().isEnabled());
    EXPECT_TRUE(w.StepCurrent(Step::ReadingFile));
    // While the upload runs, close() is refused and returns false.
    EXPECT_FALSE(w.close()) << "no closing while the upload runs";

    ASSERT_TRUE(finished.wait(3000));
    // Finished's first argument is the success flag.
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(w.StepLit(Step::ReadingFile));
    EXPECT_FALSE(w.StepCurrent(Step::ReadingFile));
    EXPECT_TRUE(w.StepLit(Step::InvalidFile));
    EXPECT_TRUE(w.StepCurrent(Step::InvalidFile));
    for (Step s : {Step::ResettingLmt, Step::UploadingFirmware, Step::Ready, Step::Error})
        EXPECT_FALSE(w.StepLit(s)) << FirmwareUpload::StepText(s).toStdString();
    EXPECT_FALSE(h.server->Engine().Suspended()) << "the link runs again at once";
    // An invalid file ends the upload before the encoded one-byte message {0x80} is ever written,
    // and without any prompt.
    EXPECT_FALSE(fake.Written().contains(EncodeFrame(LimiterMessage::Make({0x80}))));
    EXPECT_TRUE(h.prompts.Log().isEmpty());

    // No countdown after "Invalid file": the user closes the window.
    EXPECT_FALSE(w.Closing());
    // Once the upload has ended, closing is allowed; it re-enables the main window, clears the lit
    // step and leaves the controller idle.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(h.Main().isEnabled());
    EXPECT_FALSE(w.StepLit(Step::InvalidFile));
    EXPECT_FALSE(h.windows->Uploads().Busy());
}

TEST(UploadWindow, FileThatDoesNotOpenAsksRetryOrCancel) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    h.windows->Service().Enter();
    h.firmwareFile = h.dir.filePath(QStringLiteral("missing.hex"));
    // Two scripted answers: Retry makes the controller try the missing file again, which fails
    // again, and Cancel ends the upload. This is why the log holds exactly two prompts.
    h.prompts.Script(Prompts::Retry);
    h.prompts.Script(Prompts::Cancel);
    QSignalSpy ended(&h.windows->Uploads(), &UploadController::Ended);
    h.Menu().serviceUpdateFirmware->trigger();
    ASSERT_TRUE(ended.count() > 0 || ended.wait(3000));
    // Ended's first argument is false because the upload never got past opening the file.
    EXPECT_FALSE(ended.at(0).at(0).toBool());
    EXPECT_FALSE(h.server->Engine().Suspended());
    ASSERT_EQ(h.prompts.Log().size(), 2);
    EXPECT_EQ(h.prompts.Log()[0].caption, QStringLiteral("Error while opening file"));
    EXPECT_EQ(h.prompts.Log()[0].text,
              QStringLiteral("Unable to open the file '") + h.firmwareFile + QStringLiteral("'."));
    // The first prompt must offer exactly Retry and Cancel.
    EXPECT_EQ(h.prompts.Log()[0].buttons, Prompts::Retry | Prompts::Cancel);
    EXPECT_FALSE(h.windows->UploadWindow().isVisible());
    EXPECT_TRUE(h.Main().isEnabled());
    EXPECT_FALSE(h.windows->Uploads().Busy());
}

// One connected client makes the controller ask first; answering No leaves the window hidden and
// the client still connected.
TEST(UploadWindow, ConnectedClientsAreAskedAbout) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    h.windows->Service().Enter();
    h.firmwareFile = kSmallHex;
    test::RawClient client;
    ASSERT_TRUE(client.Connect(h.options.netPort));
    // WaitForSignal re-checks the predicate on each ClientsChanged until it holds or 3000 ms pass.
    ASSERT_TRUE(WaitForSignal(&h.server->Clients(), &ClientHub::ClientsChanged, 3000,
                              [&] { return h.server->Clients().ConnectedClients() == 1; }));
    h.prompts.Script(Prompts::No);
    h.Menu().serviceUpdateFirmware->trigger();
    // The log already holds the question right after trigger(), so the question is asked
    // synchronously.
    ASSERT_EQ(h.prompts.Log().size(), 1);
    EXPECT_EQ(h.prompts.Log()[0].caption, QStringLiteral("Close all connections"));
    EXPECT_EQ(h.prompts.Log()[0].text,
              QStringLiteral(
                  "Warning: All network connections have to be closed!\rDo you want to continu?"));
    EXPECT_FALSE(h.windows->UploadWindow().isVisible());
    EXPECT_TRUE(h.server->Clients().Active());
    EXPECT_EQ(h.server->Clients().ConnectedClients(), 1);
}

// Outside service mode the fake line never answers, so no limiter is connected. After the
// amplifier warning, the upload ends at Step::Error and the window closes itself.
TEST(UploadWindow, NotConnectedOutsideServiceModeEndsInError) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    h.firmwareFile = kSmallHex;
    // A 50 ms close delay lets the window close itself well within the test's waits after a
    // finished upload.
    h.windows->Uploads().SetCloseAfterMs(50);
    UploadController& uploads = h.windows->Uploads();
    QSignalSpy ended(&uploads, &UploadController::Ended);
    // Start is called directly with the UpdatesMenu trigger, because that menu entry stays
    // disabled until an update has been found.
    ASSERT_TRUE(uploads.Start(UploadController::Trigger::UpdatesMenu));
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_FALSE(ended.at(0).at(0).toBool());
    ASSERT_EQ(h.prompts.Log().size(), 1);
    EXPECT_EQ(h.prompts.Log()[0].caption, QStringLiteral("IMPORTANT!"));
    EXPECT_EQ(h.prompts.Log()[0].text,
              QStringLiteral("Switch off your amplifiers before uploading!!!"));
    EXPECT_EQ(uploads.Upload().CurrentStep(), Step::Error);
    EXPECT_FALSE(h.windows->UploadWindow().isVisible()) << "closed itself";
    EXPECT_TRUE(h.Main().isEnabled());
    EXPECT_FALSE(h.server->Engine().Suspended());
    EXPECT_FALSE(h.server->Engine().Uploading());
}

// Service mode while searching: the engine's probe finds a bootloader, the
// upload sends the file chosen for it, and the engine searches again after.
TEST(UploadWindow, ServiceModeUploadsIntoAFoundBootloader) {
    FakeLimiterLine fake;
    DesktopHarness h({}, &fake);
    // With 20 ms for the ack wait, the search interval and the bootloader probe tick, the probe
    // can find the bootloader well inside the 5 s wait.
    h.options.timing.ackWaitMs = 20;
    h.options.timing.searchIntervalMs = 20;
    h.options.timing.bootProbeTickMs = 20;
    h.firmwareFile = kSmallHex;
    ASSERT_TRUE(h.Start());
    h.windows->Uploads().SetCloseAfterMs(50);
    FirmwareUploadWindow& w = h.windows->UploadWindow();
    QSignalSpy ended(&h.windows->Uploads(), &UploadController::Ended);
    QSignalSpy found(&h.server->Engine(), &SerialEngine::BootloaderFound);
    h.windows->Service().Enter();

    // Entering service mode while the link searches lets the engine's probe report the bootloader,
    // which starts the upload with the chosen file.
    ASSERT_TRUE(found.wait(5000));
    // StepChanged is only the wake-up; the wait ends once the upload window is visible.
    ASSERT_TRUE(WaitForSignal(&h.windows->Uploads().Upload(), &FirmwareUpload::StepChanged, 3000,
                              [&] { return w.isVisible(); }));
    EXPECT_FALSE(h.Main().isEnabled());
    ASSERT_TRUE(ended.wait(15000));
    // Cleared after the upload has ended, so later probes of the fake line find no bootloader.
    fake.bootloaderPresent = false; // the limiter runs its new firmware
    EXPECT_TRUE(ended.at(0).at(0).toBool())
        << h.windows->Uploads().Upload().ErrorText().toStdString();
    // The bytes the fake stored must equal the fixture's image, with one end and no reset.
    EXPECT_EQ(fake.stored, FixtureImage());
    EXPECT_EQ(fake.ends, 1);
    EXPECT_EQ(fake.resets, 0) << "a waiting bootloader is not reset";
    EXPECT_TRUE(h.prompts.Log().isEmpty()) << "service mode asks nothing";
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(h.Main().isEnabled());
    SerialEngine& engine = h.server->Engine();
    EXPECT_FALSE(engine.Suspended());
    EXPECT_FALSE(engine.Uploading());
    // After a successful upload the engine is neither suspended nor uploading, is searching again,
    // and the line is back at 38400 baud.
    EXPECT_EQ(engine.State(), LinkState::Searching);
    EXPECT_EQ(fake.Baud(), 38400);
}

// The whole road on a pseudo-terminal: the link comes up, service mode shows
// the serial number, and "Service" -> "Update firmware" replaces the
// simulator's firmware.
TEST(UploadWindow, UploadIntoTheSimulator) {
    // Skipped rather than failed when the simulator is not built.
    if (!QFileInfo::exists(test::ProgramPath(QStringLiteral("lmtsim"))))
        GTEST_SKIP() << "lmtsim is not built";
    QTemporaryDir simDir;
    const QString stored = simDir.filePath(QStringLiteral("stored.bin"));
    test::SimProcess sim;
    // --image-out makes the simulator write its stored firmware to this file, which is checked
    // word by word below.
    ASSERT_TRUE(sim.Start({QStringLiteral("lmt9"), QStringLiteral("--baud"), QStringLiteral("0"),
                           QStringLiteral("--image-out"), stored}))
        << sim.ErrorOutput().toStdString();

    // A real serial line is opened on the simulator's pseudo-terminal, which replaces the
    // harness's fake port name.
    QtSerialLine line;
    DesktopHarness h({}, &line);
    h.options.ports = {sim.Pty()};
    h.firmwareFile = kSmallHex;
    ASSERT_TRUE(h.Start());
    h.windows->Uploads().SetCloseAfterMs(50);
    SerialEngine& engine = h.server->Engine();
    // The upload needs a connected limiter, so the test waits for ConnectedToLimiter before going
    // on.
    ASSERT_TRUE(WaitForSignal(&engine, &SerialEngine::LinkStateChanged, 5000,
                              [&] { return engine.State() == LinkState::ConnectedToLimiter; }));
    EXPECT_EQ(h.Find<QLabel>(h.Main(), "LinkStatus")->text(),
              QStringLiteral("Connected to LMT:") + sim.Pty());

    QSignalSpy shown(&h.windows->Service(), &ServiceMode::SerialNumberShown);
    // Typing the configured service code into the main window enters service mode; with a limiter
    // linked, a prompt then shows its serial number.
    QTest::keyClicks(&h.Main(), h.server->Settings().ServiceCode());
    ASSERT_TRUE(shown.count() > 0 || shown.wait(5000));
    ASSERT_FALSE(h.prompts.Log().isEmpty());
    EXPECT_EQ(h.prompts.Log().last().caption, QStringLiteral("Serial number info"));
    EXPECT_EQ(h.prompts.Log().last().text, QStringLiteral("Serial number: 100234"));

    QSignalSpy ended(&h.windows->Uploads(), &UploadController::Ended);
    // The step spy records every StepChanged, so the whole order of steps can be compared
    // afterwards.
    QSignalSpy steps(&h.windows->Uploads().Upload(), &FirmwareUpload::StepChanged);
    h.Menu().serviceUpdateFirmware->trigger();
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_TRUE(ended.at(0).at(0).toBool())
        << h.windows->Uploads().Upload().ErrorText().toStdString();
    QList<Step> seen;
    for (const auto& args : steps)
        seen << args.at(0).value<Step>();
    // A successful upload passes exactly these four steps, in this order, and never reaches
    // InvalidFile or Error.
    EXPECT_EQ(seen, (QList<Step>{Step::ReadingFile, Step::ResettingLmt, Step::UploadingFirmware,
                                 Step::Ready}));
    ASSERT_FALSE(sim.WaitForLine(QStringLiteral("UPLOAD complete"), 5000).isNull())
        << sim.AllOutput().toStdString() << sim.ErrorOutput().toStdString();
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The stored file holds two bytes per word, low byte first; for example, the bytes 0x34 then
    // 0x12 give 0x1234.
    ASSERT_EQ(bytes.size(), ImageWords * 2);
    const FirmwareImage expected = FixtureImage();
    int mismatches = 0;
    for (int k = 0; k < ImageWords; ++k)
        mismatches += uint16_t(uint8_t(bytes[2 * k]) | uint8_t(bytes[2 * k + 1]) << 8) !=
                      expected.Words[size_t(k)];
    EXPECT_EQ(mismatches, 0);

    // The engine has its line back: the limiter answers on the link again.
    EXPECT_FALSE(engine.Suspended());
    // The engine must link up again on the same line and dispatch frames once more after the
    // upload.
    EXPECT_TRUE(WaitForSignal(&engine, &SerialEngine::FrameDispatched, 5000,
                              [&] { return engine.State() == LinkState::ConnectedToLimiter; }));
    EXPECT_TRUE(sim.Terminate());
}
