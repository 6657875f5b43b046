// The server's update entries end to end: lmtsim lmt9 on a pseudo-terminal,
// lmtsim updates announcing a server and a firmware update, the check after
// the firmware version arrives, release notes, both downloads, "Update
// firmware" with the downloaded file, and a limiter without serial number.
#include "DesktopHarness.h"
#include "QtSerialLine.h"
#include <core/SerialNumberService.h>
#include <core/UpdateService.h>
#include <ui/AppIcons.h>
#include <ui/ServerUpdateMenus.h>

#include <ui/DownloadWindow.h>
#include <ui/ReleaseNotesWindow.h>
#include <ui/UpdateNoticeWindow.h>

#include <support/BuildPaths.h>
#include <support/HostileHttpPeer.h>
#include <support/UpdateSiteProcess.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace lmt;
using namespace lmt::server;

namespace {

// Path of a firmware fixture, resolved once. The first test copies it to the update site, where it
// becomes the firmware file that the site offers.
const QString kSmallHex = lmt::test::FirmwareFixture(QStringLiteral("small.hex"));

// Settings text for the update tests. The server binds to loopback, auto-update is off, and the
// update server is the given base URL. With auto-update off, any update check that still happens
// must come from the firmware version arriving.
QString UpdatesIni(const QString& base) {
    return QStringLiteral("[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=127.0.0.1\n"
                          "[Updates]\nAutoupdate=Disabled\nUpdateServer=%1\n")
        .arg(base);
}

// True only if some logged box has exactly this caption and exactly this text. A text with an
// appended "(and N more)" does not match its shorter form.
bool Logged(const ScriptedPrompts& prompts, const QString& caption, const QString& text) {
    for (const auto& a : prompts.Log())
        if (a.caption == caption && a.text == text)
            return true;
    return false;
}

// The texts of the boxes told with this caption, in order.
QStringList Told(const ScriptedPrompts& prompts, const QString& caption) {
    QStringList texts;
    // The log's order is kept. A caption that was never used gives an empty list.
    for (const auto& a : prompts.Log())
        if (a.caption == caption)
            texts << a.text;
    return texts;
}

// Waits up to five seconds on link-state changes until the engine reports ConnectedToLimiter. The
// result is false if that state is not reached in time.
bool Connected(SerialEngine& engine) {
    return WaitForSignal(&engine, &SerialEngine::LinkStateChanged, 5000,
                         [&] { return engine.State() == LinkState::ConnectedToLimiter; });
}

} // namespace

// Runs end to end against two helper processes: an update site that announces a server update and
// firmware 2.1.9, and the limiter simulator on a pseudo-terminal. The test is skipped when the
// simulator binary is missing.
TEST(UpdateMenus, CheckDownloadAndUpdateTheFirmwareFromTheUpdateServer) {
    if (!QFileInfo::exists(test::ProgramPath(QStringLiteral("lmtsim"))))
        GTEST_SKIP() << "lmtsim is not built";
    test::TempDir site, saved;
    QDir(site.path()).mkpath(QStringLiteral("LMT9/Firmware"));
    QDir(site.path()).mkpath(QStringLiteral("LMT9/Server"));
    // The fixture becomes the site's firmware file, LMT9.SSF, under LMT9/Firmware.
    QFile::copy(kSmallHex, site.filePath(QStringLiteral("LMT9/Firmware/LMT9.SSF")));
    // A 300000-byte installer, so the saved file's size can be checked after the download.
    site.Write(QStringLiteral("LMT9/Server/install.zip"), QByteArray(300000, 'z'));
    test::UpdateSiteProcess updates;
    ASSERT_TRUE(updates.Start({"--server", "--fwv", "2.1.9", "--dir", site.path()}));
    const QString stored = saved.filePath(QStringLiteral("stored.bin"));
    test::SimProcess sim;
    // The simulator writes the image it receives to stored.
    ASSERT_TRUE(sim.Start({"lmt9", "--baud", "0", "--image-out", stored}));

    QtSerialLine line;
    DesktopHarness h(UpdatesIni(updates.BaseUrl()), &line);
    // The harness opens only the simulator's pseudo-terminal, through the real serial line.
    h.options.ports = {sim.Pty()};
    QStringList offered;
    // Replaces the save dialog. It records each proposed name in order and saves under that name
    // in the saved directory.
    h.desktop.chooseSaveFile = [&](const QString& proposed, const QString&) {
        offered << proposed;
        return saved.filePath(proposed);
    };
    h.Create();
    UpdateService& service = h.server->Updates();
    // The spy exists before Start, so a check that finishes while the server starts up is still
    // counted.
    QSignalSpy checked(&service, &UpdateService::CheckFinished);
    ASSERT_TRUE(h.server->Start());
    h.windows->ShowAtStart();
    h.windows->Uploads().SetCloseAfterMs(50);
    ServerUpdateMenus& menus = h.windows->Updates();
    const MainMenu& m = h.Menu();
    // Before any check has run, both the information entry and the firmware-update entry are
    // disabled.
    EXPECT_FALSE(m.showUpdateInformation->isEnabled());
    EXPECT_FALSE(m.updatesUpdateFirmware->isEnabled());

    // The firmware version arrives: one check, whatever the auto-update setting.
    ASSERT_TRUE(Connected(h.server->Engine()));
    // The check may already be over by the time the link is up. Otherwise the test waits up to ten
    // seconds for it.
    ASSERT_TRUE(checked.count() > 0 || checked.wait(10000));
    EXPECT_TRUE(menus.ServerNotice().isVisible());
    EXPECT_TRUE(menus.FirmwareNotice().isVisible());
    EXPECT_EQ(menus.FirmwareNotice().Notice(), QString("LMT9 firmware updates available!"));
    EXPECT_EQ(menus.ServerNotice().Notice(), QString("LMT9 server updates available!"));
    // The version found, on a line of its own under the notice.
    EXPECT_EQ(menus.ServerNotice().VersionLine(), QString("Version found: 1.0.3"));
    EXPECT_EQ(menus.FirmwareNotice().VersionLine(), QString("Version found: 2.1.9"));
    EXPECT_TRUE(m.showUpdateInformation->isEnabled());
    EXPECT_TRUE(m.downloadNewUpdates->isEnabled());
    EXPECT_TRUE(m.updatesUpdateFirmware->isEnabled());
    // The site's log must show a firmware check carrying the limiter's version split into high,
    // low and build (2, 1, 7). Because 2.1.9 is newer, the firmware notice appears. A null line
    // means the query never came.
    EXPECT_FALSE(updates
                     .WaitForLine("Firmware/software.php?CheckForUpdates=TRUE"
                                  "&CurrentVersionHigh=2&CurrentVersionLow=1"
                                  "&CurrentVersionBuild=7")
                     .isNull());

    // Release notes: the firmware's replace the server's.
    QSignalSpy notes(&service, &UpdateService::ReleaseNotes);
    // The spy is made before the trigger, so the notes signal cannot be missed.
    m.showUpdateInformation->trigger();
    ASSERT_TRUE(notes.wait(10000));
    EXPECT_TRUE(menus.Information().isVisible());
    EXPECT_TRUE(menus.Information().Notes().startsWith("LMT9 firmware 2.1.9"));

    // Both files, then the entries go grey.
    QSignalSpy downloads(&menus, &ServerUpdateMenus::DownloadsDone);
    m.downloadNewUpdates->trigger();
    ASSERT_TRUE(downloads.wait(20000));
    // The installer is offered first, then the firmware. The proposed names do not depend on the
    // site's file names.
    EXPECT_EQ(offered, (QStringList{"Install.zip", "LMT9.SSF"}));
    EXPECT_EQ(QFileInfo(saved.filePath("Install.zip")).size(), 300000);
    // The downloaded firmware path is kept by the service for the "Update firmware" entry below.
    EXPECT_EQ(service.FirmwareFile(), saved.filePath("LMT9.SSF"));
    // There are two separate "Done." boxes. The installer's box adds the unzip hint after a "\r"
    // line break. The firmware's box is the plain text.
    EXPECT_TRUE(
        Logged(h.prompts, "Done.", "Downloading done.\rYou can now unzip and install the file"));
    EXPECT_TRUE(Logged(h.prompts, "Done.", "Downloading done."));
    // Once both files are saved, the information and download entries are disabled and the
    // download window is gone.
    EXPECT_FALSE(m.showUpdateInformation->isEnabled());
    EXPECT_FALSE(m.downloadNewUpdates->isEnabled());
    EXPECT_FALSE(menus.Download().isVisible());

    // "Update firmware" uploads the downloaded file without asking for one.
    h.firmwareFile.clear();
    // The spy is in place before the trigger. The first argument of Ended is the success flag; on
    // failure the upload's error text is printed.
    QSignalSpy ended(&h.windows->Uploads(), &UploadController::Ended);
    m.updatesUpdateFirmware->trigger();
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_TRUE(ended.at(0).at(0).toBool())
        << h.windows->Uploads().Upload().ErrorText().toStdString();
    // The simulator's own log must confirm that the upload completed, within five seconds.
    EXPECT_FALSE(sim.WaitForLine(QStringLiteral("UPLOAD complete"), 5000).isNull());
    EXPECT_TRUE(sim.Terminate());
}

// The site offers only firmware 3.0.0, whose LMT9.SSF has a second line that is not hex. The
// expected results are no server notice, one file offered, and that file refused.
TEST(UpdateMenus, FirmwareOnlyUpdateOffersOnlyTheFirmwareFileAndABadFileIsRefused) {
    if (!QFileInfo::exists(test::ProgramPath(QStringLiteral("lmtsim"))))
        GTEST_SKIP() << "lmtsim is not built";
    test::TempDir site, saved;
    QDir(site.path()).mkpath(QStringLiteral("LMT9/Firmware"));
    site.Write(QStringLiteral("LMT9/Firmware/LMT9.SSF"), ":10000000FFFFFFFF\r\nnot hex\r\n");
    test::UpdateSiteProcess updates;
    ASSERT_TRUE(updates.Start({"--fwv", "3.0.0", "--dir", site.path()}));
    test::SimProcess sim;
    ASSERT_TRUE(sim.Start({"lmt9", "--baud", "0"}));
    QtSerialLine line;
    DesktopHarness h(UpdatesIni(updates.BaseUrl()), &line);
    h.options.ports = {sim.Pty()};
    QStringList offered;
    h.desktop.chooseSaveFile = [&](const QString& proposed, const QString&) {
        offered << proposed;
        return saved.filePath(proposed);
    };
    h.Create();
    QSignalSpy checked(&h.server->Updates(), &UpdateService::CheckFinished);
    ASSERT_TRUE(h.server->Start());
    h.windows->ShowAtStart();
    ASSERT_TRUE(Connected(h.server->Engine()));
    ASSERT_TRUE(checked.count() > 0 || checked.wait(10000));
    // The site was started without --server, so the server notice stays hidden.
    EXPECT_FALSE(h.windows->Updates().ServerNotice().isVisible());
    EXPECT_TRUE(h.Menu().downloadNewUpdates->isEnabled());

    QSignalSpy downloads(&h.windows->Updates(), &ServerUpdateMenus::DownloadsDone);
    h.Menu().downloadNewUpdates->trigger();
    ASSERT_TRUE(downloads.wait(20000));
    // With no server update pending, only the firmware file is offered.
    EXPECT_EQ(offered, QStringList{"LMT9.SSF"});
    // A refused file leaves no firmware path in the service and no file at the save location.
    EXPECT_TRUE(h.server->Updates().FirmwareFile().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(saved.filePath("LMT9.SSF")));
    ASSERT_FALSE(h.prompts.Log().isEmpty());
    EXPECT_TRUE(h.prompts.Log().last().text.startsWith(
        "The downloaded firmware file is not usable: Line 1"))
        << h.prompts.Log().last().text.toStdString();
}

// The simulator is started with --serial none. The site answers a serial request with ten numbers
// of 16777216, which is one past the three-byte maximum of 16777215, followed by 4239 to 4242.
TEST(UpdateMenus, LimiterWithoutSerialNumberGetsOneThatFits) {
    if (!QFileInfo::exists(test::ProgramPath(QStringLiteral("lmtsim"))))
        GTEST_SKIP() << "lmtsim is not built";
    test::UpdateSiteProcess updates;
    // Numbers that do not fit in three bytes are refused, the others written
    // in order; a reply of many gives a few boxes, the last counting the rest.
    const QString reply = QStringLiteral("Serialnumber: 16777216\\n").repeated(10) +
                          QStringLiteral("Serialnumber: 4239\\nSerialnumber: 4240\\n"
                                         "Serialnumber: 4241\\nSerialnumber: 4242\\n");
    ASSERT_TRUE(updates.Start({"--serial-reply", reply, "--ip", "198.51.100.9"}));
    test::SimProcess sim;
    ASSERT_TRUE(sim.Start({"lmt9", "--baud", "0", "--serial", "none"}));
    QtSerialLine line;
    DesktopHarness h(UpdatesIni(updates.BaseUrl()), &line);
    h.options.ports = {sim.Pty()};
    ASSERT_TRUE(h.Start());
    SerialEngine& engine = h.server->Engine();
    ASSERT_TRUE(Connected(engine));

    // Service mode reads the serial number: FF FF FF asks for a new one.
    QSignalSpy running(&h.server->Updates(), &UpdateService::SerialRequestChanged);
    // Typing the settings' service code into the main window starts service mode, which reads the
    // serial number.
    QTest::keyClicks(&h.Main(), h.server->Settings().ServiceCode());
    // The first SerialRequestChanged marks the request as running, so erasing is disabled. The
    // second marks it as over, and erasing is enabled again.
    ASSERT_TRUE(running.wait(10000));
    EXPECT_FALSE(h.Menu().eraseSerial->isEnabled());
    ASSERT_TRUE(running.count() >= 2 || running.wait(15000));
    EXPECT_TRUE(h.Menu().eraseSerial->isEnabled());
    // The last number that fits, 4242, is the one the limiter ends up with.
    EXPECT_EQ(h.server->SerialNumbers().Number(), std::optional<quint32>(4242));
    QTest::qWait(50); // the boxes are shown once the service's step is over
    // Four fitting numbers give three boxes: 4239, 4240, then 4242 with "(and 1 more)" counting
    // 4241.
    EXPECT_EQ(Told(h.prompts, "New serial assigned"),
              (QStringList{"Serial number: 4239", "Serial number: 4240",
                           "Serial number: 4242\r(and 1 more)"}));
    const QStringList unfit = Told(h.prompts, "Request new serial?");
    // Ten refused numbers also give three boxes. Two are shown in full and the third counts the
    // other 7, because 2 + 1 + 7 = 10.
    ASSERT_EQ(unfit.size(), 3);
    EXPECT_EQ(unfit[0], QString("The serial number 16777216 does not fit the limiter."));
    EXPECT_EQ(unfit[2],
              QString("The serial number 16777216 does not fit the limiter.\r(and 7 more)"));
    // The serial request carries the limiter's version 2.1.7, just as the firmware check does.
    EXPECT_FALSE(updates
                     .WaitForLine("RequestNewSerial=TRUE&CurrentVersionHigh=2"
                                  "&CurrentVersionLow=1&CurrentVersionBuild=7")
                     .isNull());

    // "What is my IP address".
    QSignalSpy address(&h.server->Updates(), &UpdateService::AddressFound);
    h.Menu().whatIsMyIp->trigger();
    ASSERT_TRUE(address.wait(10000));
    // As at 304, the box follows the signal, so the log is read only after a short wait.
    QTest::qWait(50);
    // The address in the box is the one the site was started with through --ip.
    EXPECT_TRUE(Logged(h.prompts, "IP Request", "Your external IP-adres is: 198.51.100.9"));
    EXPECT_TRUE(sim.Terminate());
}

// The default settings start with auto-update unchecked. Each trigger flips both the value written
// under [Updates] Autoupdate and the service's flag.
TEST(UpdateMenus, EnableAutoUpdateWritesEnabledAndDisabled) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    EXPECT_FALSE(h.Menu().enableAutoUpdate->isChecked());
    h.Menu().enableAutoUpdate->trigger();
    EXPECT_EQ(h.Ini(QStringLiteral("Updates"), QStringLiteral("Autoupdate")), QString("Enabled"));
    EXPECT_TRUE(h.server->Updates().AutoUpdate());
    h.Menu().enableAutoUpdate->trigger();
    EXPECT_EQ(h.Ini(QStringLiteral("Updates"), QStringLiteral("Autoupdate")), QString("Disabled"));
    EXPECT_FALSE(h.server->Updates().AutoUpdate());
}

TEST(UpdateMenus, UpdateWindowsCarryTheProgramIcon) {
    DesktopHarness h;
    h.Create();
    ServerUpdateMenus& menus = h.windows->Updates();
    // The application icon at 32 pixels is the reference image for every window.
    const QImage icon = ApplicationIcon().pixmap(32).toImage();
    const std::pair<QWidget*, const char*> windows[] = {
        {&menus.ServerNotice(), "server notice"},
        {&menus.FirmwareNotice(), "firmware notice"},
        {&menus.Information(), "information"},
        {&menus.Download(), "download"}};
    // The name labels whichever window's icon differs.
    for (auto [window, name] : windows)
        EXPECT_EQ(window->windowIcon().pixmap(32).toImage(), icon) << name;
}

// The server's download window counts the speed as the client's does while
// the data comes in. Cancel in it: nothing replaced, the server update still
// pending, and the next download (none here) offered as usual.
TEST(UpdateMenus, DownloadWindowShowsTheSpeedAndCancelKeepsTheFileAndTheUpdate) {
    // install.zip answers with a header promising 100000 bytes but sends a body of only 1000. The
    // download can never finish, so Cancel is the only way out.
    test::HostileHttpPeer peer;
    peer.Route("software.php", test::HostileHttpPeer::Plain("Server updates available!\n"));
    peer.Route("GetLatestVersion", test::HostileHttpPeer::Plain("FWV: 1.0.7\n"));
    peer.Route("install.zip", {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n",
                               QByteArray(1000, 'i'), 0, true});
    test::TempDir saved;
    // The save dialog always returns this existing file. After the cancel, its content must be
    // unchanged.
    const QString older = saved.Write(QStringLiteral("Install.zip"), "older installer");
    DesktopHarness h(UpdatesIni(peer.BaseUrl()));
    h.desktop.chooseSaveFile = [&](const QString&, const QString&) { return older; };
    ASSERT_TRUE(h.Start());
    UpdateService& service = h.server->Updates();
    ASSERT_TRUE(service.Check(false));
    // The check is started directly rather than from a menu, and its end is awaited before looking
    // at the server notice.
    ASSERT_TRUE(WaitForSignal(&service, &UpdateService::CheckFinished, 10000));
    ASSERT_TRUE(service.ServerUpdatePending());
    ServerUpdateMenus& menus = h.windows->Updates();
    // The version line comes from the FWV reply of the GetLatestVersion route.
    EXPECT_EQ(menus.ServerNotice().VersionLine(), QString("Version found: 1.0.7"));

    QSignalSpy done(&menus, &ServerUpdateMenus::DownloadsDone);
    h.Menu().downloadNewUpdates->trigger();
    // 1000 bytes arrive and the transfer then stalls: the first tick after
    // them counts them over four ticks of half a second, 1000 / 4 * 2.
    qint64 received = 0;
    // Progress signals are awaited until the last one reports exactly 1000 bytes received, which
    // is all the peer sends.
    QSignalSpy progress(&service, &UpdateService::DownloadProgress);
    ASSERT_TRUE(WaitForSignal(&service, &UpdateService::DownloadProgress, 10000, [&] {
        if (!progress.isEmpty())
            received = progress.last().at(0).toLongLong();
        return received == 1000;
    }));
    ASSERT_TRUE(menus.Download().isVisible());
    EXPECT_EQ(menus.Download().Status(), QString("Downloading file"));
    // A tick after the stall yields the 500 bytes/sec worked out in the comment above.
    QSignalSpy tick(&menus.Download().SpeedTimer(), &QTimer::timeout);
    ASSERT_TRUE(tick.wait(2000));
    EXPECT_EQ(menus.Download().SpeedText(), QString("500 bytes/sec"));
    // The Cancel button is found by its object name, "CancelButn".
    h.Find<QPushButton>(menus.Download(), "CancelButn")->click();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_FALSE(menus.Download().isVisible());
    EXPECT_EQ(saved.Read(QStringLiteral("Install.zip")), QByteArray("older installer"));
    // Files and Hidden are both listed, so the only file left in the directory is the untouched
    // installer.
    EXPECT_EQ(QDir(saved.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Install.zip"});
    // Cancelling leaves the server update pending, and the download entry stays enabled for
    // another try.
    EXPECT_TRUE(service.ServerUpdatePending());
    EXPECT_TRUE(h.Menu().downloadNewUpdates->isEnabled());
}
