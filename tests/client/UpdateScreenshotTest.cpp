// The client's update windows in its four languages, drawn offscreen with no
// text cut off; saved with LMT_SCREENSHOT_DIR set (docs/screenshots).
#include "WindowRig.h"

#include <features/ClientUpdates.h>

#include <core/InternetSettings.h>
#include <ui/DownloadWindow.h>
#include <ui/InternetUpdatesDialog.h>
#include <ui/ReleaseNotesWindow.h>
#include <ui/UpdateNoticeWindow.h>

#include <support/Screenshots.h>

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace lmt;
using lmt::test::Screenshots;

// Each window is shown, checked for cut-off text and saved once per language; afterwards the
// download window is shown in English only.
TEST(UpdateScreenshots, ClientUpdateWindowsInEveryLanguage) {
    test::WindowRig rig;
    client::ClientUpdates& u = rig.main->Updates();
    Screenshots shots(QStringLiteral("lmtclient"));
    update::InternetSettings s;
    // Both flags are on, so the proxy fields hold values when the dialog is drawn.
    s.autoUpdate = s.useProxy = true;
    s.proxyAddress = QStringLiteral("192.168.  1. 20");
    s.proxyPort = QStringLiteral("8080");
    u.Settings().Load(s);
    u.WhatsNew().SetNotes(QStringLiteral("LMT9 client 1.0.4\n- Faster reading of the sample data"));
    // The index matches the language number; English gets no suffix.
    const char* suffix[] = {"", "-dutch", "-french", "-german"};
    for (int language = 0; language < 4; ++language) {
        u.SetLanguage(language);
        const std::pair<QWidget*, const char*> windows[] = {
            {&u.Settings(), "internet-updates"},
            {&u.ClientNotice(), "client-update-available"},
            {&u.FirmwareNotice(), "firmware-update-available"},
            {&u.WhatsNew(), "whats-new"}};
        for (auto [window, name] : windows) {
            window->show();
            // CutOff lists the texts that do not fit. The window name and the language number
            // identify a failure.
            EXPECT_EQ(Screenshots::CutOff(*window), QStringList()) << name << language;
            shots.Save(*window, QString::fromLatin1(name) + QLatin1String(suffix[language]));
            window->hide();
        }
    }
    // The download window with its speed after a few ticks.
    u.SetLanguage(English);
    update::DownloadWindow& d = u.Download();
    d.show();
    d.SetStatus(QStringLiteral("Downloading file..."));
    d.Connected();
    // 1572864 of 4194304 bytes is 1.5 MiB of 4 MiB, 37.5 percent.
    d.SetProgress(1572864, 4194304);
    // At least one tick of the speed timer must pass within two seconds before the speed text is
    // read.
    QSignalSpy tick(&d.SpeedTimer(), &QTimer::timeout);
    ASSERT_TRUE(tick.wait(2000));
    EXPECT_TRUE(d.SpeedText().endsWith(" kb/sec") || d.SpeedText().endsWith(" Mb/sec"))
        << d.SpeedText().toStdString();
    EXPECT_EQ(Screenshots::CutOff(d), QStringList());
    shots.Save(d, QStringLiteral("download"));
    d.Finished();
}
