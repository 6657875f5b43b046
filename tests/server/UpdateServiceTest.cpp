// The server's update service without windows: the daily check on a clock
// the test moves (it fires at its moment, only when enabled, and the next
// day's moment is a minute earlier), and downloads and checks against lmtsim
// updates and against a peer whose replies are wrong.
#include <core/MonitorHub.h>
#include <core/SerialEngine.h>
#include <core/SerialNumberService.h>
#include <core/ServerSettings.h>
#include <core/UpdateService.h>

#include <support/FakeSerialLine.h>
#include <support/HostileHttpPeer.h>
#include <support/ManualClock.h>
#include <support/TempDir.h>
#include <support/UpdateSiteProcess.h>

#include <Wait.h>

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::server;

TEST(UpdateService, DailyCheckAtMidnightMovesToOneMinuteBefore) {
    quint16 closed;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closed = probe.serverPort();
    }
    test::TempDir dir;
    dir.Write(ServerSettings::FileName,
              QStringLiteral("[Updates]\nAutoupdate=Disabled\nUpdateServer=http://127.0.0.1:%1\n")
                  .arg(closed)
                  .toUtf8());
    ServerSettings settings(dir.path());
    FakeSerialLine line;
    MonitorHub monitors;
    SerialEngine engine(line, monitors);
    SerialNumberService serials(engine);
    ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(0, 0, 0, 100)));
    UpdateService service(engine, serials, monitors, settings, clock);
    service.Start();
    service.SetMoment(update::CheckMoment(0, 0));

    service.Tick(); // auto update off
    EXPECT_FALSE(service.Checking());
    service.SetAutoUpdate(true);
    EXPECT_EQ(settings.AutoUpdate(), true);
    service.Tick();
    EXPECT_TRUE(service.Checking());
    EXPECT_EQ(service.Moment().Hour() * 100 + service.Moment().Minute(), 2359);
    // Nobody answers: the failure is a monitor line.
    ASSERT_TRUE(WaitForSignal(&service, &UpdateService::CheckFinished, 10000));
    clock.AdvanceSecs(30);
    service.Tick();
    EXPECT_FALSE(service.Checking());
    clock.Set(QDateTime(QDate(2025, 3, 1), QTime(23, 59, 5)));
    service.Tick();
    EXPECT_TRUE(service.Checking());
    EXPECT_EQ(service.Moment().Hour() * 100 + service.Moment().Minute(), 2358);
}

namespace {

// The service on a fake line (no limiter: its firmware is unknown), asking
// the update server at `base`.
struct ServiceRig {
    explicit ServiceRig(const QString& base) {
        dir.Write(
            ServerSettings::FileName,
            QStringLiteral("[Updates]\nAutoupdate=Disabled\nUpdateServer=%1\n").arg(base).toUtf8());
    }
    test::TempDir dir;
    ServerSettings settings{dir.path()};
    FakeSerialLine line;
    MonitorHub monitors;
    SerialEngine engine{line, monitors};
    SerialNumberService serials{engine};
    ManualClock clock;
    UpdateService service{engine, serials, monitors, settings, clock};

    // What Report told, in order.
    QStringList Reported(QSignalSpy& spy) const {
        QStringList texts;
        for (const QList<QVariant>& args : spy)
            texts << args.at(2).toString();
        return texts;
    }
};

bool DownloadEnds(QSignalSpy& finished) {
    return !finished.isEmpty() || finished.wait(20000);
}

} // namespace

// A download that turns out not to be firmware leaves the firmware file the
// user already had where it was, as it was.
TEST(UpdateService, UnusableFirmwareDownloadKeepsTheOlderFile) {
    test::TempDir site, saved;
    QDir(site.path()).mkpath(QStringLiteral("LMT9/Firmware"));
    site.Write(QStringLiteral("LMT9/Firmware/LMT9.SSF"), "not hex at all\r\n");
    test::UpdateSiteProcess updates;
    ASSERT_TRUE(updates.Start({"--dir", site.path()}));
    ServiceRig rig(updates.BaseUrl());
    const QString older = saved.Write(QStringLiteral("LMT9.SSF"), ":00000001FF\r\n");
    QSignalSpy finished(&rig.service, &UpdateService::DownloadFinished);
    QSignalSpy reports(&rig.service, &UpdateService::Report);
    ASSERT_TRUE(rig.service.DownloadFirmware(older));
    ASSERT_TRUE(DownloadEnds(finished));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(saved.Read(QStringLiteral("LMT9.SSF")), QByteArray(":00000001FF\r\n"));
    EXPECT_EQ(QDir(saved.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"LMT9.SSF"});
    EXPECT_TRUE(rig.service.FirmwareFile().isEmpty());
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_TRUE(
        rig.Reported(reports).last().startsWith("The downloaded firmware file is not usable: "));
}

// A chunked reply whose chunk size overflows ends "cleanly" with nothing in
// it: that is a failed download, not an empty installer.
TEST(UpdateService, BrokenChunkedInstallerIsAFailureAndKeepsTheOlderFile) {
    test::HostileHttpPeer peer;
    peer.Serve({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n",
                "FFFFFFFFFFFFFFFF\r\n\r\n"});
    ServiceRig rig(peer.BaseUrl());
    test::TempDir saved;
    const QString older = saved.Write(QStringLiteral("Install.zip"), "older installer");
    QSignalSpy finished(&rig.service, &UpdateService::DownloadFinished);
    QSignalSpy reports(&rig.service, &UpdateService::Report);
    ASSERT_TRUE(rig.service.DownloadServer(older));
    ASSERT_TRUE(DownloadEnds(finished));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(saved.Read(QStringLiteral("Install.zip")), QByteArray("older installer"));
    const QStringList told = rig.Reported(reports);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("Downloading failed!\r")) << told[0].toStdString();
}

// A reply of 64 KB of line feeds is 65 536 lines that are not the marker: a
// few boxes say so, not one per line.
TEST(UpdateService, ManualCheckAnswersALineFloodWithAFewBoxes) {
    test::HostileHttpPeer peer;
    peer.Serve(test::HostileHttpPeer::Plain(QByteArray(64 * 1024, '\n')));
    ServiceRig rig(peer.BaseUrl());
    QSignalSpy reports(&rig.service, &UpdateService::Report);
    ASSERT_TRUE(rig.service.Check(true));
    ASSERT_TRUE(WaitForSignal(&rig.service, &UpdateService::CheckFinished, 20000));
    const QStringList told = rig.Reported(reports);
    ASSERT_GE(told.size(), 1);
    EXPECT_LE(told.size(), 3);
    EXPECT_EQ(told[0], QString("No server updates available."));
    EXPECT_TRUE(told.last().contains("65534")) << told.last().toStdString();
}

// A reply of thousands of "YourIP:" lines: every address is found and goes
// to the monitor, but only a few boxes are told, the last counting the rest.
TEST(UpdateService, AddressFloodGivesAFewBoxes) {
    QByteArray reply;
    for (int i = 0; i < 2500; ++i) // just under the 64 KiB a reply may have
        reply += "YourIP: 198.51.100." + QByteArray::number(i % 250) + "\n";
    test::HostileHttpPeer peer;
    peer.Serve(test::HostileHttpPeer::Plain(reply));
    ServiceRig rig(peer.BaseUrl());
    QSignalSpy reports(&rig.service, &UpdateService::Report);
    QSignalSpy found(&rig.service, &UpdateService::AddressFound);
    rig.service.RequestExternalAddress();
    ASSERT_TRUE(found.wait(20000)); // one reply: all of them at once
    EXPECT_EQ(found.size(), 2500);
    const QStringList told = rig.Reported(reports);
    ASSERT_EQ(told.size(), 3);
    EXPECT_EQ(told[0], QString("Your external IP-adres is: 198.51.100.0"));
    EXPECT_EQ(told[2], QString("Your external IP-adres is: 198.51.100.2\r(and 2497 more)"));
}
