// The main window: start-up, the menu's monitor toggles, the lamps, service
// mode, the tray and the shutdown question.
#include "Conversions.h"
#include "DesktopHarness.h"
#include "Frame.h"
#include "ReadableText.h"
#include <ui/IndicatorLamp.h>
#include <ui/MonitorWindow.h>
#include <ui/ServiceMode.h>
#include <ui/TrayController.h>

#include <support/RawClient.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace lmt;
using namespace lmt::server;

namespace {
// A missing label yields "<no NAME>" instead of a null dereference, so the failed expectation
// names the label.
QString Text(DesktopHarness& h, const char* name) {
    auto* label = h.Find<QLabel>(h.Main(), name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}
} // namespace

// The parameter is (network monitor shown, communication monitor shown) as written in the ini.
class StartUp : public ::testing::TestWithParam<std::pair<bool, bool>> {};

TEST_P(StartUp, ShowsTheMonitorsTheIniAsksFor) {
    const auto [network, communication] = GetParam();
    DesktopHarness h(IniWithMonitors(network, communication));
    ASSERT_TRUE(h.Start());
    EXPECT_TRUE(h.Main().isVisible());
    // Each monitor's visibility and its menu entry's check mark both follow the ini's flags.
    EXPECT_EQ(h.windows->NetworkMonitor().isVisible(), network);
    EXPECT_EQ(h.windows->DataMonitor().isVisible(), communication);
    EXPECT_EQ(h.Menu().showNetworkMonitor->isChecked(), network);
    EXPECT_EQ(h.Menu().showCommunicationsMonitor->isChecked(), communication);
}

// All four combinations of the two flags are run.
INSTANTIATE_TEST_SUITE_P(Monitors, StartUp,
                         ::testing::Values(std::pair{false, false}, std::pair{true, false},
                                           std::pair{false, true}, std::pair{true, true}));

// The harness gets no ini, so the server sees a first start.
TEST(MainWindow, FirstStartShowsTheStatusOfTheServer) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    MainWindow& w = h.Main();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("LMT9 communications server"));
    EXPECT_EQ(w.Banner(), QStringLiteral("LMT9 Communications server"));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "the window has a fixed size";
    EXPECT_EQ(Text(h, "ServerStatus"), QStringLiteral("Online"));
    EXPECT_EQ(Text(h, "NumberOfClients"), QStringLiteral("0"));
    // "fake0" is the only port the harness puts in the options.
    EXPECT_EQ(Text(h, "LinkStatus"), QStringLiteral("Looking for LMT9:fake0"));
    EXPECT_FALSE(h.windows->NetworkMonitor().isVisible());
    EXPECT_FALSE(h.windows->DataMonitor().isVisible());
    // A first start writes FALSE for the network monitor into the ini.
    EXPECT_EQ(h.Ini(QStringLiteral("Show Windows"), QStringLiteral("NetworkMonitor")),
              QStringLiteral("FALSE"));
    // The update entries can be chosen; the three that need a found update
    // wait for one; service entries stay hidden.
    EXPECT_TRUE(h.Menu().checkForUpdates->isEnabled());
    EXPECT_TRUE(h.Menu().whatIsMyIp->isEnabled());
    EXPECT_FALSE(h.Menu().showUpdateInformation->isEnabled());
    EXPECT_FALSE(h.Menu().downloadNewUpdates->isEnabled());
    EXPECT_FALSE(h.Menu().updatesUpdateFirmware->isEnabled());
    // The service menu stays hidden until service mode is entered.
    EXPECT_FALSE(h.Menu().service->menuAction()->isVisible());
}

TEST(MainWindow, MenuTogglesWriteTrueAndFalse) {
    DesktopHarness h(IniWithMonitors(false, false));
    ASSERT_TRUE(h.Start());
    // Each entry ties a menu action to its monitor window and to the ini key it writes.
    struct Entry {
        QAction* action;
        MonitorWindow* window;
        const char* key;
    } const entries[] = {
        {h.Menu().showNetworkMonitor, &h.windows->NetworkMonitor(), "NetworkMonitor"},
        {h.Menu().showCommunicationsMonitor, &h.windows->DataMonitor(), "CommunicationMonitor"},
    };
    // For each monitor: switch it on, switch it off, then switch it on again and close it with its
    // close box.
    for (const Entry& e : entries) {
        const QString key = QLatin1String(e.key);
        e.action->trigger();
        EXPECT_EQ(h.Ini(QStringLiteral("Show Windows"), key), QStringLiteral("TRUE")) << e.key;
        EXPECT_TRUE(e.window->isVisible());
        EXPECT_TRUE(e.action->isChecked());
        e.action->trigger();
        EXPECT_EQ(h.Ini(QStringLiteral("Show Windows"), key), QStringLiteral("FALSE")) << e.key;
        EXPECT_FALSE(e.window->isVisible());
        EXPECT_FALSE(e.action->isChecked());
        // Closing the window with its close box also writes FALSE.
        e.action->trigger();
        // The close box is accepted, writes FALSE and clears the menu check mark just as the menu
        // toggle does.
        ASSERT_TRUE(e.window->close());
        EXPECT_EQ(h.Ini(QStringLiteral("Show Windows"), key), QStringLiteral("FALSE")) << e.key;
        EXPECT_FALSE(e.action->isChecked());
    }
}

TEST(MainWindow, LampsFollowTheIndicators) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    TrafficIndicators& ind = h.server->Engine().Indicators();
    auto* tx = h.Find<IndicatorLamp>(h.Main(), "TX");
    auto* txFault = h.Find<IndicatorLamp>(h.Main(), "TXFault");
    auto* rxFault = h.Find<IndicatorLamp>(h.Main(), "RXFault");
    ASSERT_TRUE(tx && txFault && rxFault);
    for (const char* name : {"RX", "TXACK", "TXNACK", "RXACK", "RXNACK"})
        EXPECT_NE(h.Find<IndicatorLamp>(h.Main(), name), nullptr) << name;
    // While the link is still searching, a lit RXFault shows but TXFault does not.
    ind.Light(TrafficIndicators::RXFault);
    ind.Light(TrafficIndicators::TXFault);
    EXPECT_TRUE(rxFault->Lit());
    EXPECT_FALSE(txFault->Lit()) << "TXFault stays dark while searching";
    // Thirty ticks are enough for the lit RXFault lamp to go dark again.
    for (int i = 0; i < 30; ++i)
        ind.Tick();
    EXPECT_FALSE(rxFault->Lit());
    // TX lights at once when the indicator is lit.
    ind.Light(TrafficIndicators::TX);
    EXPECT_TRUE(tx->Lit());
}

// The darkest contrast an unlit lamp's name reaches against its background, as drawn.
double NameContrast(IndicatorLamp& lamp) {
    // The background is the grab's top-right pixel.
    const QImage image = lamp.grab().toImage();
    const QColor background = image.pixelColor(image.width() - 1, 0);
    // The scan starts at 1, the ratio of a colour with itself, and keeps the highest ratio found.
    // It skips a left strip as wide as the image is tall plus two pixels; for a 20 by 80 image,
    // columns 22 to 79 are scanned.
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.height() + 2; x < image.width(); ++x)
            best = std::max(best, ContrastRatio(image.pixelColor(x, y), background));
    return best;
}

TEST(MainWindow, UnlitLampNamesStayReadable) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    for (const char* name : {"TX", "RX", "TXACK", "TXNACK", "RXACK", "RXNACK", "TXFault"}) {
        auto* lamp = h.Find<IndicatorLamp>(h.Main(), name);
        ASSERT_TRUE(lamp) << name;
        // Each lamp is forced dark so its name is measured in the unlit state.
        lamp->SetLit(false);
        EXPECT_GE(NameContrast(*lamp), MinimumTextContrast) << name;
    }
}

TEST(ServiceMode, CodeWordWithAWrongLetterThenTheWholeWord) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    const QString word = QString::fromLatin1(ServerSettings::DefaultServiceCode);
    // Index 6 is the seventh letter, so the default code needs at least seven characters for this
    // replacement.
    QString wrong = word;
    wrong[6] = QLatin1Char('x');
    QTest::keyClicks(&h.Main(), wrong);
    EXPECT_FALSE(h.windows->Service().Active());
    EXPECT_FALSE(h.server->Engine().ServiceMode());
    // The whole word typed after a wrong attempt still enters service mode; the wrong keys do not
    // block the match.
    QTest::keyClicks(&h.Main(), word);
    EXPECT_TRUE(h.windows->Service().Active());
    EXPECT_TRUE(h.server->Engine().ServiceMode());
    EXPECT_TRUE(h.server->Monitors().ServiceMode());
    EXPECT_TRUE(h.Menu().service->menuAction()->isVisible());
    // In service mode the title shows the TX and RX counts, which start at zero.
    EXPECT_EQ(h.Main().windowTitle(), QStringLiteral("TX: 0; RX: 0"));

    // The banner alternates.
    EXPECT_EQ(h.Main().Banner(), QStringLiteral("Service mode"));
    // Each BannerChanged must come within 2 s, and the banner must flip between the service text
    // and the program banner.
    ASSERT_TRUE(WaitForSignal(&h.windows->Service(), &ServiceMode::BannerChanged, 2000));
    EXPECT_EQ(h.Main().Banner(), QStringLiteral("LMT9 Communications server"));
    ASSERT_TRUE(WaitForSignal(&h.windows->Service(), &ServiceMode::BannerChanged, 2000));
    EXPECT_EQ(h.Main().Banner(), QStringLiteral("Service mode"));
}

TEST(ServiceMode, CodeWordIsASetting) {
    // A ServiceCode under [Security] replaces the default, so the default word no longer enters
    // service mode.
    DesktopHarness h(IniWithMonitors(false, false) +
                     QStringLiteral("\n[Security]\nServiceCode=q1w2e3\n"));
    ASSERT_TRUE(h.Start());
    QTest::keyClicks(&h.Main(), QString::fromLatin1(ServerSettings::DefaultServiceCode));
    EXPECT_FALSE(h.windows->Service().Active());
    QTest::keyClicks(&h.Main(), QStringLiteral("q1w2e3"));
    EXPECT_TRUE(h.windows->Service().Active());
}

TEST(ServiceMode, CaptionCountsReadAnswersAndClientReads) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    h.windows->Service().Enter();
    // This cast holds because the default harness owns a FakeSerialLine.
    auto& fake = static_cast<FakeSerialLine&>(*h.line);
    SerialEngine& engine = h.server->Engine();

    // Two read answers from the device.
    for (int i = 0; i < 2; ++i) {
        // Each fed frame differs in one byte by i; the caption's TX count is expected to reach i +
        // 1 after each frame.
        fake.Feed(EncodeFrame(LimiterMessage::Make({0x89, 3, 0, 0, uint8_t(i), 1, 2, 3})));
        ASSERT_TRUE(WaitForSignal(&engine, &SerialEngine::FrameDispatched, 2000,
                                  [&] { return h.windows->Service().TxCount() == i + 1; }));
    }
    EXPECT_EQ(h.Main().windowTitle(), QStringLiteral("TX: 2; RX: 0"));

    // A client's read request.
    test::RawClient client;
    ASSERT_TRUE(client.Connect(h.options.netPort));
    // The client logs in with the master word before sending.
    ASSERT_TRUE(client.LogInWith(h.server->Settings().MasterWord().toLatin1()));
    LimiterMessage read = LimiterMessage::Make({0x88, 3, 1, 0x23, 0xE7});
    // The CRC is set before encoding. Each byte of the encoded frame is then sent as text through
    // HexToString, and the caption's RX count counts the request.
    CalculateCRC(read);
    QString line;
    for (char b : EncodeFrame(read))
        line += HexToString(uint8_t(b));
    client.Send(line.toLatin1());
    ASSERT_TRUE(WaitForSignal(&h.server->Clients(), &ClientHub::ClientMessageQueued, 3000,
                              [&] { return h.windows->Service().RxCount() == 1; }));
    EXPECT_EQ(h.Main().windowTitle(), QStringLiteral("TX: 2; RX: 1"));

    // A left click on the main window resets both counts to zero.
    QTest::mouseClick(&h.Main(), Qt::LeftButton);
    EXPECT_EQ(h.Main().windowTitle(), QStringLiteral("TX: 0; RX: 0"));
}

TEST(Shutdown, WithClientsAsksAndCancelKeepsThem) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    test::RawClient a, b;
    ASSERT_TRUE(a.Connect(h.options.netPort));
    ASSERT_TRUE(b.Connect(h.options.netPort));
    ASSERT_TRUE(WaitForSignal(&h.server->Clients(), &ClientHub::ClientsChanged, 3000,
                              [&] { return h.server->Clients().ConnectedClients() == 2; }));
    EXPECT_EQ(h.Find<QLabel>(h.Main(), "NumberOfClients")->text(), QStringLiteral("2"));
    EXPECT_EQ(h.windows->Tray().ToolTip(),
              QStringLiteral("LMT9 Communication server; 2 clients active"));

    h.prompts.Script(Prompts::Cancel);
    // With Cancel answered, close() is refused and both clients stay connected.
    EXPECT_FALSE(h.Main().close());
    ASSERT_EQ(h.prompts.Log().size(), 1);
    EXPECT_EQ(h.prompts.Log()[0].caption, QStringLiteral("Server shutdown?"));
    EXPECT_EQ(h.prompts.Log()[0].text,
              QStringLiteral("2 Clients active!\rDo you want to shutdown the server?"));
    // The shutdown question offers exactly Ok and Cancel.
    EXPECT_EQ(h.prompts.Log()[0].buttons, Prompts::Ok | Prompts::Cancel);
    EXPECT_TRUE(h.Main().isVisible());
    EXPECT_EQ(h.server->Clients().ConnectedClients(), 2);

    // With Ok answered, close() is accepted; each client gets the shutdown line and ServerWindows
    // emits Quit.
    h.prompts.Script(Prompts::Ok);
    QSignalSpy quit(h.windows.get(), &ServerWindows::Quit);
    EXPECT_TRUE(h.Main().close());
    EXPECT_EQ(a.WaitFor(QStringLiteral("Server shutdown")),
              QStringLiteral("Server shutdown... BYE"));
    EXPECT_EQ(b.WaitFor(QStringLiteral("Server shutdown")),
              QStringLiteral("Server shutdown... BYE"));
    EXPECT_TRUE(quit.count() > 0 || quit.wait(5000));
}

TEST(Shutdown, WithoutClientsAsksNothing) {
    DesktopHarness h(IniWithMonitors(true, true));
    ASSERT_TRUE(h.Start());
    QSignalSpy quit(h.windows.get(), &ServerWindows::Quit);
    // With no clients, closing asks nothing and quits at once.
    EXPECT_TRUE(h.Main().close());
    EXPECT_TRUE(h.prompts.Log().isEmpty());
    EXPECT_TRUE(quit.count() > 0 || quit.wait(3000));
    // Ending the program is no choice of the user: the monitors stay on in the ini.
    EXPECT_EQ(h.Ini(QStringLiteral("Show Windows"), QStringLiteral("NetworkMonitor")),
              QStringLiteral("TRUE"));
}

TEST(Tray, SendToTrayAndBack) {
    DesktopHarness h(IniWithMonitors(true, false));
    ASSERT_TRUE(h.Start());
    TrayController& tray = h.windows->Tray();
    QAction* entry = h.Menu().sendToTray;
    EXPECT_EQ(entry->text(), QStringLiteral("Send to tray"));
    // Sending the program to the tray hides the main window and the monitors, and renames the
    // entry to "Show program".
    entry->trigger();
    EXPECT_TRUE(tray.InTray());
    EXPECT_FALSE(h.Main().isVisible());
    EXPECT_FALSE(h.windows->NetworkMonitor().isVisible());
    EXPECT_EQ(entry->text(), QStringLiteral("Show program"));
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("LMT9 Communication server"));
    // A left click on the icon brings the program back, with the monitor the
    // menu has checked.
    Q_EMIT tray.Icon().activated(QSystemTrayIcon::Trigger);
    // Triggering the icon brings back the main window and only the monitors the menu has checked.
    EXPECT_FALSE(tray.InTray());
    EXPECT_TRUE(h.Main().isVisible());
    EXPECT_TRUE(h.windows->NetworkMonitor().isVisible());
    EXPECT_FALSE(h.windows->DataMonitor().isVisible());
    EXPECT_EQ(entry->text(), QStringLiteral("Send to tray"));
}

TEST(Tray, BlinksWhileClientsAreConnected) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    TrayController& tray = h.windows->Tray();
    {
        // Timed from before the connection: the blinking starts with it.
        QElapsedTimer clock;
        // The clock starts before the connection, so the elapsed time to the first toggle covers a
        // whole blink period, less a 100 ms margin.
        clock.start();
        test::RawClient client;
        ASSERT_TRUE(client.Connect(h.options.netPort));
        ASSERT_TRUE(WaitForSignal(&h.server->Clients(), &ClientHub::ClientsChanged, 3000,
                                  [&] { return tray.Clients() == 1; }));
        EXPECT_EQ(tray.ToolTip(), QStringLiteral("LMT9 Communication server; 1 client active"));
        EXPECT_TRUE(tray.Blinking());
        QSignalSpy toggles(&tray, &TrayController::BlinkToggled);
        // The first blink toggle must come within 2 s and leave BlinkPhase true.
        ASSERT_TRUE(toggles.wait(2000));
        EXPECT_GE(clock.elapsed(), TrayController::BlinkMs - 100);
        EXPECT_TRUE(tray.BlinkPhase());
        // The client says BYE and is then destroyed at the end of the block, which drops the
        // client count back to zero.
        client.Send("BYE");
    }
    // With no clients, blinking stops, the normal icon phase returns and the tooltip loses its
    // client count.
    ASSERT_TRUE(WaitForSignal(&h.server->Clients(), &ClientHub::ClientsChanged, 3000,
                              [&] { return tray.Clients() == 0; }));
    EXPECT_FALSE(tray.Blinking());
    EXPECT_FALSE(tray.BlinkPhase()) << "the program's icon is back";
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("LMT9 Communication server"));
}
