// The server's update windows drawn offscreen, no text cut off; saved with
// LMT_SCREENSHOT_DIR set (docs/screenshots).
#include "DesktopHarness.h"
#include <ui/ServerUpdateMenus.h>

#include <ui/DownloadWindow.h>
#include <ui/ReleaseNotesWindow.h>
#include <ui/UpdateNoticeWindow.h>

#include <support/Screenshots.h>

#include <QSignalSpy>
#include <QTimer>

using namespace lmt;
using namespace lmt::server;
using lmt::test::Screenshots;

// Fills each update window with realistic texts and a running download. It then shows every
// window, requires that no text is cut off, and saves each window under its own name.
TEST(UpdateScreenshots, EveryUpdateWindowFitsItsTexts) {
    DesktopHarness h;
    h.Create();
    Screenshots shots(QStringLiteral("lmtserver"));
    ServerUpdateMenus& menus = h.windows->Updates();
    const std::pair<QWidget*, const char*> windows[] = {
        {&menus.ServerNotice(), "server-update-available"},
        {&menus.FirmwareNotice(), "firmware-update-available"},
        {&menus.Information(), "update-information"},
        {&menus.Download(), "download"}};
    // Notes for both products, so the information window holds several paragraphs.
    menus.Information().SetNotes(QStringLiteral(
        "LMT9 server 1.0.3\n- Sturdier serial link\n- Faster start-up\n\nLMT9 firmware 2.1.9\n"
        "- Quicker start after a power cut"));
    menus.ServerNotice().SetVersionLine(QStringLiteral("Version found: 1.0.3"));
    menus.FirmwareNotice().SetVersionLine(QStringLiteral("Version found: 2.1.9"));
    // The download window with its speed after a tick.
    update::DownloadWindow& d = menus.Download();
    // The window is driven by hand: connected, then 120000 of 300000 bytes received. A speed timer
    // tick is awaited so the speed field holds text.
    d.show();
    d.SetStatus(QStringLiteral("Downloading file"));
    d.Connected();
    d.SetProgress(120000, 300000);
    QSignalSpy tick(&d.SpeedTimer(), &QTimer::timeout);
    ASSERT_TRUE(tick.wait(2000));
    // With this many bytes the speed is shown in kb/sec.
    EXPECT_TRUE(d.SpeedText().endsWith(" kb/sec")) << d.SpeedText().toStdString();
    for (auto [window, name] : windows) {
        window->show();
        // An empty list from CutOff means every text fits. The name labels the window that fails.
        EXPECT_EQ(Screenshots::CutOff(*window), QStringList()) << name;
        shots.Save(*window, QString::fromLatin1(name));
    }
    d.Finished();
}
