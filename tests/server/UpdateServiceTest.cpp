// The server's daily update check on a clock the test moves: it fires at its
// moment, only when enabled, and the next day's moment is a minute earlier.
#include <core/MonitorHub.h>
#include <core/SerialEngine.h>
#include <core/SerialNumberService.h>
#include <core/ServerSettings.h>
#include <core/UpdateService.h>

#include <support/FakeSerialLine.h>
#include <support/ManualClock.h>
#include <support/TempDir.h>

#include <Wait.h>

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
