// Every window drawn offscreen: no text is cut off. With LMT_SCREENSHOT_DIR
// set, the pictures are saved there (docs/screenshots for the README):
//   LMT_SCREENSHOT_DIR=docs/screenshots build/tests/server_ui/test_server_ui
//   --gtest_filter='Screenshots.*'
#include "DesktopHarness.h"
#include <ui/AboutDialog.h>
#include <ui/BindingsDialog.h>
#include <ui/FirmwareUploadWindow.h>
#include <ui/MonitorWindow.h>
#include <ui/PasswordDialog.h>
#include <ui/ServiceMode.h>
#include <ui/SyslogSettingsWindow.h>

#include <Clock.h>

#include <support/Screenshots.h>

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>

using namespace lmt;
using namespace lmt::server;
using lmt::test::Screenshots;

namespace {

// Each line a little later than the one before, as on a live link.
class TickingClock : public Clock {
public:
    // Every call moves the time on by 37 ms and returns the new value, so even the first line is
    // stamped 37 ms after the start.
    QDateTime Now() const override {
        now_ = now_.addMSecs(37);
        return now_;
    }

private:
    // Mutable because Now is const but has to advance the time.
    mutable QDateTime now_{QDate(2026, 6, 15), QTime(9, 5, 7, 120)};
};

// The traffic of a client reading the limiter, as the engine and the client
// connections write it.
void Traffic(MonitorHub& hub) {
    // Levels 0, 1 and 2 are mixed. The test sets both windows to level 2 before feeding these
    // lines, so all of them show.
    hub.AddNetworkLine(0, QStringLiteral("Connecting from 127.0.0.1:51234"));
    hub.AddNetworkLine(1, QStringLiteral("Send login parameters to 127.0.0.1"));
    hub.AddNetworkLine(1, QStringLiteral("Comm. password accepted from 127.0.0.1"));
    hub.AddNetworkLine(1, QStringLiteral("Pinged by 192.168.1.20"));
    hub.AddNetworkLine(0, QStringLiteral("Connecting from 192.168.1.20:50123"));
    hub.AddNetworkLine(0, QStringLiteral("Readonly client login 192.168.1.20"));
    hub.AddNetworkLine(1, QStringLiteral("Writecommand rejected: 192.168.1.20"));
    // The same request and answer three times, to fill the window as a running session would.
    for (int i = 0; i < 3; ++i) {
        hub.AddNetworkLine(2,
                           QStringLiteral("> 127.0.0.1: $FD $05 $88 $03 $01 $23 $E7 $11 $6C $FF "));
        hub.AddNetworkLine(
            2, QStringLiteral("< 127.0.0.1: $FD $08 $89 $03 $01 $23 $E7 $01 $87 $8A $5B $C2 $FF "));
    }
    hub.AddSerialLine(0, QStringLiteral("Switched to port /dev/ttyUSB0"));
    hub.AddSerialLine(2, QStringLiteral("TX: $FD $01 $8B $13 $D2 $FF"));
    hub.AddSerialLine(2, QStringLiteral("RX: $F9"));
    hub.AddSerialLine(2, QStringLiteral("RX: $FD $03 $8C $41 $7E $55 $0B $FF "));
    hub.AddSerialLine(2, QStringLiteral("TX: $F9"));
    hub.AddSerialLine(2, QStringLiteral("TX: $FD $03 $8D $29 $B3 $6A $1C $FF"));
    hub.AddSerialLine(2, QStringLiteral("RX: $F9"));
    hub.AddSerialLine(2, QStringLiteral("RX: $FD $01 $8A $03 $F3 $FF "));
    hub.AddSerialLine(2, QStringLiteral("TX: $F9"));
    hub.AddSerialLine(2, QStringLiteral("TX: $FD $01 $83 $B3 $5A $FF"));
    hub.AddSerialLine(2, QStringLiteral("RX: $FD $05 $84 $02 $01 $07 $00 $3B $1E $FF "));
    hub.AddSerialLine(2, QStringLiteral("< $FD $05 $84 $02 $01 $07 $00 $3B $1E $FF "));
    for (int i = 0; i < 3; ++i) {
        hub.AddSerialLine(2, QStringLiteral("TX: $FD $05 $88 $03 $01 $23 $E7 $11 $6C $FF"));
        hub.AddSerialLine(2, QStringLiteral("RX: $F9"));
        hub.AddSerialLine(
            2, QStringLiteral("RX: $FD $08 $89 $03 $01 $23 $E7 $01 $87 $8A $5B $C2 $FF "));
        hub.AddSerialLine(2, QStringLiteral("TX: $F9"));
    }
}

} // namespace

// For each window: put it into a typical state, check that Screenshots::CutOff finds no cut-off
// text (an empty list), and save the picture under a name. Windows are hidden afterwards so the
// next picture shows only its own window.
TEST(Screenshots, EveryWindowFitsItsTexts) {
    Screenshots shots(QStringLiteral("lmtserver"));
    TickingClock clock; // before the windows, which may stamp lines until they are gone
    DesktopHarness h(IniWithMonitors(true, true));
    // Set before Start so the server is given this port.
    h.options.ports = {QStringLiteral("/dev/ttyUSB0")};
    ASSERT_TRUE(h.Start());
    h.server->Engine().Stop(); // a still picture
    MainWindow& main = h.Main();
    main.SetLinkStatus(QStringLiteral("Connected to LMT:/dev/ttyUSB0"));
    main.SetClients(2);
    // All four traffic lamps lit, so each lamp is drawn lit.
    for (auto lamp : {TrafficIndicators::TX, TrafficIndicators::RX, TrafficIndicators::RXACK,
                      TrafficIndicators::TXACK})
        main.SetLamp(lamp, true);
    // A zero wait processes pending events, so layout is done before CutOff measures.
    QTest::qWait(0);
    EXPECT_EQ(Screenshots::CutOff(main), QStringList());
    shots.Save(main, QStringLiteral("main"));

    // The longest status texts still fit.
    for (const char* text : {"Locating bootloader:/dev/ttyUSB1", "Conn. to Display:/dev/ttyS0"}) {
        // Each long status text must fit; a failure streams the text that was cut off.
        main.SetLinkStatus(QLatin1String(text));
        EXPECT_EQ(Screenshots::CutOff(main), QStringList()) << text;
    }
    // Back to the normal status for the later service-mode picture.
    main.SetLinkStatus(QStringLiteral("Connected to LMT:/dev/ttyUSB0"));

    MonitorWindow& data = h.windows->DataMonitor();
    MonitorWindow& network = h.windows->NetworkMonitor();
    // Level 2 lets the raw frames from Traffic through the filter.
    data.SetLevel(2);
    network.SetLevel(2);
    // One clock for both windows, so the stamps of the two monitors follow one another in the
    // order the lines were added.
    data.SetClock(clock);
    network.SetClock(clock);
    Traffic(h.server->Monitors());
    // Flushing here shows every line at once instead of waiting for the timed batch.
    data.Flush();
    network.Flush();
    EXPECT_EQ(Screenshots::CutOff(data), QStringList());
    EXPECT_EQ(Screenshots::CutOff(network), QStringList());
    shots.Save(data, QStringLiteral("data-monitor"));
    shots.Save(network, QStringLiteral("network-monitor"));

    h.Menu().logToSyslog->trigger();
    EXPECT_EQ(Screenshots::CutOff(h.windows->SyslogSettings()), QStringList());
    shots.Save(h.windows->SyslogSettings(), QStringLiteral("syslog"));
    h.windows->SyslogSettings().hide();

    // Seeds two read-only entries and one read-write entry so both lists have entries in the
    // picture.
    ASSERT_TRUE(h.server->SavePasswords({QStringLiteral("bar staff"), QStringLiteral("manager")},
                                        {QStringLiteral("Installer 2006")}));
    h.Menu().setPasswords->trigger();
    PasswordDialog& passwords = h.windows->Passwords();
    QTest::keyClicks(h.Find<QLineEdit>(passwords, "NewPassword"), QStringLiteral("night shift"));
    EXPECT_EQ(Screenshots::CutOff(passwords), QStringList());
    shots.Save(passwords, QStringLiteral("passwords"));
    passwords.hide();

    h.Menu().bindServer->trigger();
    BindingsDialog& bindings = h.windows->Bindings();
    // Fill takes every address to list and, as its second argument, those to show checked.
    bindings.Fill(
        {QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.10"), QStringLiteral("10.0.0.4")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.10")});
    EXPECT_EQ(Screenshots::CutOff(bindings), QStringList());
    shots.Save(bindings, QStringLiteral("binding"));
    bindings.hide();
    // The bindings dialog disables the main window while it is open, and hiding it does not enable
    // it again, so the main window is enabled by hand.
    main.setEnabled(true);

    h.Menu().about->trigger();
    EXPECT_EQ(Screenshots::CutOff(h.windows->About()), QStringList());
    shots.Save(h.windows->About(), QStringLiteral("about"));
    h.windows->About().hide();

    // Driven directly through its steps and a progress of 512 out of 1278, with no upload running.
    FirmwareUploadWindow& upload = h.windows->UploadWindow();
    upload.Reset();
    upload.SetStep(FirmwareUpload::Step::ReadingFile);
    upload.SetStep(FirmwareUpload::Step::ResettingLmt);
    upload.SetStep(FirmwareUpload::Step::UploadingFirmware);
    upload.SetProgress(512, 1278);
    upload.show();
    EXPECT_EQ(Screenshots::CutOff(upload), QStringList());
    shots.Save(upload, QStringLiteral("upload"));
    // The Ready step is shown in bold, so the fit is checked again.
    upload.SetStep(FirmwareUpload::Step::Ready);
    EXPECT_EQ(Screenshots::CutOff(upload), QStringList()) << "bold still fits";
    upload.hide();

    h.windows->Service().Enter();
    // The title is set by hand from ServiceCaption, with the TX and RX counts as arguments.
    main.setWindowTitle(ServiceCaption(57, 12));
    main.SetBanner(QStringLiteral("Service mode"));
    EXPECT_EQ(Screenshots::CutOff(main), QStringList());
    shots.Save(main, QStringLiteral("main-service"));

    QMenu* menu = h.Menu().menu;
    // The menu pops up at an offset inside the main window, and a zero wait lets it show before it
    // is saved.
    menu->popup(main.mapToGlobal(QPoint(40, 40)));
    QTest::qWait(0);
    shots.Save(*menu, QStringLiteral("menu"));
    menu->hide();
}
