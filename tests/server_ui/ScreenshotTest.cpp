// Every window drawn offscreen: no text is cut off. With LMT_SCREENSHOT_DIR
// set, the pictures are saved there (docs/screenshots for the README).
#include "AboutBox.h"
#include "BindingsDialog.h"
#include "DesktopHarness.h"
#include "FirmwareUploadWindow.h"
#include "MonitorWindow.h"
#include "PasswordDialog.h"
#include "ServiceMode.h"
#include "SyslogSettingsWindow.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTest>

using namespace lmt;
using namespace lmt::server;

namespace {

// Names of the controls whose text needs more room than they have.
QStringList CutOff(QWidget& window) {
    QStringList out;
    for (QLabel* l : window.findChildren<QLabel*>()) {
        if (l->isVisible() && !l->wordWrap() && l->pixmap().isNull() &&
            l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
            out << QStringLiteral("label '%1'").arg(l->text());
    }
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (b->isVisible() && b->sizeHint().width() > b->width())
            out << QStringLiteral("button '%1'").arg(b->text());
    }
    for (QGroupBox* g : window.findChildren<QGroupBox*>()) {
        if (g->fontMetrics().horizontalAdvance(g->title()) + 16 > g->width())
            out << QStringLiteral("group '%1'").arg(g->title());
    }
    return out;
}

// The window as drawn, under a plain caption bar with its icon and title (an
// offscreen window has no frame of its own). Menus come without one.
QPixmap Picture(QWidget& w) {
    const QPixmap inner = w.grab();
    if (!w.isWindow() || qobject_cast<QMenu*>(&w))
        return inner;
    const int bar = 26;
    QPixmap out(inner.width() + 2, inner.height() + bar + 1);
    out.fill(QColor(0x3a, 0x4a, 0x62));
    QPainter p(&out);
    p.drawPixmap(1, bar, inner);
    p.drawPixmap(5, (bar - 16) / 2, w.windowIcon().pixmap(16, 16));
    QFont f = w.font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(27, 0, out.width() - 30, bar), Qt::AlignVCenter | Qt::AlignLeft, w.windowTitle());
    return out;
}

void Save(QWidget& w, const QString& name) {
    const QByteArray dir = qgetenv("LMT_SCREENSHOT_DIR");
    const QPixmap picture = Picture(w);
    EXPECT_FALSE(picture.isNull()) << name.toStdString();
    if (dir.isEmpty())
        return;
    const QString path = QString::fromLocal8Bit(dir) + QStringLiteral("/lmtserver-") + name +
                         QStringLiteral(".png");
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
}

// The traffic of a client reading the limiter, as the engine and the client
// connections write it.
void Traffic(MonitorHub& hub) {
    hub.AddNetworkLine(0, QStringLiteral("Connecting from 127.0.0.1:51234"));
    hub.AddNetworkLine(1, QStringLiteral("Send login parameters to 127.0.0.1"));
    hub.AddNetworkLine(1, QStringLiteral("Comm. password accepted from 127.0.0.1"));
    hub.AddNetworkLine(1, QStringLiteral("Pinged by 192.168.1.20"));
    hub.AddNetworkLine(0, QStringLiteral("Connecting from 192.168.1.20:50123"));
    hub.AddNetworkLine(0, QStringLiteral("Readonly client login 192.168.1.20"));
    hub.AddNetworkLine(1, QStringLiteral("Writecommand rejected: 192.168.1.20"));
    for (int i = 0; i < 3; ++i) {
        hub.AddNetworkLine(2, QStringLiteral("> 127.0.0.1: $FD $05 $88 $03 $01 $23 $E7 $11 $6C $FF "));
        hub.AddNetworkLine(2, QStringLiteral("< 127.0.0.1: $FD $08 $89 $03 $01 $23 $E7 $01 $87 $8A $5B $C2 $FF "));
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
        hub.AddSerialLine(2, QStringLiteral("RX: $FD $08 $89 $03 $01 $23 $E7 $01 $87 $8A $5B $C2 $FF "));
        hub.AddSerialLine(2, QStringLiteral("TX: $F9"));
    }
}

} // namespace

TEST(Screenshots, EveryWindowFitsItsTexts) {
    DesktopHarness h(IniWithMonitors(true, true));
    h.options.ports = {QStringLiteral("/dev/ttyUSB0")};
    ASSERT_TRUE(h.Start());
    h.server->Engine().Stop();  // a still picture
    MainWindow& main = h.Main();
    main.SetLinkStatus(QStringLiteral("Connected to LMT:/dev/ttyUSB0"));
    main.SetClients(2);
    for (auto lamp : {TrafficIndicators::TX, TrafficIndicators::RX, TrafficIndicators::RXACK,
                      TrafficIndicators::TXACK})
        main.SetLamp(lamp, true);
    QTest::qWait(0);
    EXPECT_EQ(CutOff(main), QStringList());
    Save(main, QStringLiteral("main"));

    // The longest status texts still fit.
    for (const char* text : {"Locating bootloader:/dev/ttyUSB1", "Conn. to Display:/dev/ttyS0"}) {
        main.SetLinkStatus(QLatin1String(text));
        EXPECT_EQ(CutOff(main), QStringList()) << text;
    }
    main.SetLinkStatus(QStringLiteral("Connected to LMT:/dev/ttyUSB0"));

    MonitorWindow& data = h.windows->DataMonitor();
    MonitorWindow& network = h.windows->NetworkMonitor();
    data.SetLevel(2);
    network.SetLevel(2);
    Traffic(h.server->Monitors());
    data.Flush();
    network.Flush();
    EXPECT_EQ(CutOff(data), QStringList());
    EXPECT_EQ(CutOff(network), QStringList());
    Save(data, QStringLiteral("data-monitor"));
    Save(network, QStringLiteral("network-monitor"));

    h.Menu().logToSyslog->trigger();
    EXPECT_EQ(CutOff(h.windows->SyslogSettings()), QStringList());
    Save(h.windows->SyslogSettings(), QStringLiteral("syslog"));
    h.windows->SyslogSettings().hide();

    ASSERT_TRUE(h.server->SavePasswords({QStringLiteral("bar staff"), QStringLiteral("manager")},
                                        {QStringLiteral("Installer 2006")}));
    h.Menu().setPasswords->trigger();
    PasswordDialog& passwords = h.windows->Passwords();
    QTest::keyClicks(h.Find<QLineEdit>(passwords, "NewPassword"), QStringLiteral("night shift"));
    EXPECT_EQ(CutOff(passwords), QStringList());
    Save(passwords, QStringLiteral("passwords"));
    passwords.hide();

    h.Menu().bindServer->trigger();
    BindingsDialog& bindings = h.windows->Bindings();
    bindings.Fill({QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.10"), QStringLiteral("10.0.0.4")},
                  {QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.10")});
    EXPECT_EQ(CutOff(bindings), QStringList());
    Save(bindings, QStringLiteral("binding"));
    bindings.hide();
    main.setEnabled(true);

    h.Menu().about->trigger();
    EXPECT_EQ(CutOff(h.windows->About()), QStringList());
    Save(h.windows->About(), QStringLiteral("about"));
    h.windows->About().hide();

    FirmwareUploadWindow& upload = h.windows->UploadWindow();
    upload.Reset();
    upload.SetStep(FirmwareUpload::Step::ReadingFile);
    upload.SetStep(FirmwareUpload::Step::ResettingLmt);
    upload.SetStep(FirmwareUpload::Step::UploadingFirmware);
    upload.SetProgress(512, 1278);
    upload.show();
    EXPECT_EQ(CutOff(upload), QStringList());
    Save(upload, QStringLiteral("upload"));
    upload.SetStep(FirmwareUpload::Step::Ready);
    EXPECT_EQ(CutOff(upload), QStringList()) << "bold still fits";
    upload.hide();

    h.windows->Service().Enter();
    main.setWindowTitle(ServiceCaption(57, 12));
    main.SetBanner(QStringLiteral("Service mode"));
    EXPECT_EQ(CutOff(main), QStringList());
    Save(main, QStringLiteral("main-service"));

    QMenu* menu = h.Menu().menu;
    menu->popup(main.mapToGlobal(QPoint(40, 40)));
    QTest::qWait(0);
    Save(*menu, QStringLiteral("menu"));
    menu->hide();
}
