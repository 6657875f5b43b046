// Every window of lmtclient drawn offscreen, connected to the scripted server
// so they show live values, in each language the program switches to: no text
// is cut off. With
// LMT_SCREENSHOT_DIR set the pictures are saved there (docs/screenshots):
//   LMT_SCREENSHOT_DIR=docs/screenshots build/tests/client/test_client
//   --gtest_filter='Screenshots.*'

#include "WindowRig.h"

#include <features/AboutDialog.h>
#include <features/BusyWindow.h>
#include <features/GraduationDialog.h>
#include <features/ServerPasswordDialog.h>
#include <features/SystemStatusDialog.h>

#include <support/Screenshots.h>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::Find;
using lmt::test::WindowRig;

namespace {

struct ShotRig : WindowRig {
    FakeLimiter limiter{server};
    test::Screenshots shots{QStringLiteral("lmtclient")};

    ShotRig() {
        limiter.area0 = {{1, 0},    {2, 0},   {3, 3},  {4, 0},  {5, 1},
                         {6, 0x2C}, {32, 25}, {33, 6}, {34, 30}};
        limiter.area1 = {{0x23E7, 0x01}, {0x23E8, 0x02}, {0x23E9, 0x03}, {0, 100}};
        // Every day: 08:00 at 0 dB, 19:00 at -3 dB, 23:00 at -6 dB (the main window's limit).
        for (int k = 0; k < 7; ++k) {
            const uint8_t times[6] = {8, 0, 19, 0, 23, 0}, atts[3] = {0, 3, 6};
            for (int i = 0; i < 6; ++i)
                limiter.area1[0x100 + 8 * k + i] = times[i];
            for (int i = 0; i < 3; ++i)
                limiter.area1[0x138 + 4 * k + i] = atts[i];
        }
        const uint8_t status[7] = {0, 0, 186, 186, 184, 35, 0};
        std::copy(status, status + 7, limiter.status);
    }

    // The dialogs size themselves to their texts; the main window keeps the
    // size it was given.
    void Shot(QWidget& w, const char* name) {
        if (!w.inherits("QMainWindow"))
            w.adjustSize();
        // Texts that changed with the language are laid out before the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(test::Screenshots::CutOff(w), QStringList()) << name;
        shots.Save(w, QString::fromLatin1(name));
    }
    bool Connect() {
        MenuAction("Connect1")->trigger();
        if (!WaitForSignal(core.get(), &ClientCore::LoginAccepted, 3000))
            return false;
        core->StatusPoll();
        if (!LimiterAppears())
            return false;
        core->StatusPoll();
        return WaitForSignal(core.get(), &ClientCore::LimiterStatusArrived, 3000) && Settle();
    }
    bool OpenAbout() {
        MenuAction("About1")->trigger();
        return WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000, [this] {
            return Find<QLabel>(&main->About(), "GradLabel")->text() != QStringLiteral("-");
        });
    }
    bool OpenGraduation() {
        MenuAction("Graduate1")->trigger();
        return WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                             [this] { return main->Graduation().DateArrived(); });
    }
    bool ShowSystemStatus() {
        MenuAction("SysStatus")->trigger();
        core->StatusPoll();
        return WaitForSignal(core.get(), &ClientCore::LimiterStatusArrived, 3000);
    }
};

} // namespace

TEST(Screenshots, EveryWindowInEnglish) {
    ShotRig rig;
    rig.main->resize(640, 360);
    rig.Shot(*rig.main, "main-idle");
    ASSERT_TRUE(rig.Connect());
    rig.Shot(*rig.main, "main-connected");

    ASSERT_TRUE(rig.OpenAbout());
    rig.Shot(rig.main->About(), "about");
    ASSERT_TRUE(rig.ShowSystemStatus());
    rig.Shot(rig.main->SystemStatus(), "system-status");
    rig.main->About().close();
    rig.main->SystemStatus().close();

    ASSERT_TRUE(rig.OpenGraduation());
    rig.Shot(rig.main->Graduation(), "graduation");
    rig.main->Graduation().close();

    rig.main->ServerPassword().show();
    rig.Shot(rig.main->ServerPassword(), "password");
    rig.main->ServerPassword().hide();
    rig.main->Busy().show();
    rig.Shot(rig.main->Busy(), "working");
    rig.main->Busy().hide();

    rig.MenuAction("Disconnect1")->trigger();
    ASSERT_TRUE(WaitForSignal(&rig.server, &test::FakeServer::ConnectionClosed, 3000,
                              [&] { return !rig.server.HasConnection(); }));
    rig.MenuAction("Communications1")->trigger();
    ASSERT_TRUE(rig.main->Communications().isVisible());
    rig.Shot(rig.main->Communications(), "communications");
    rig.main->Communications().close();
}

TEST(Screenshots, TheOtherLanguages) {
    ShotRig rig;
    rig.main->resize(640, 360);
    // Communications opens only while not connected.
    rig.MenuAction("Dutch2")->trigger();
    rig.MenuAction("Communications1")->trigger();
    ASSERT_TRUE(rig.main->Communications().isVisible());
    rig.Shot(rig.main->Communications(), "communications-dutch");
    rig.main->Communications().close();

    rig.MenuAction("French2")->trigger();
    ASSERT_TRUE(rig.Connect());
    rig.Shot(*rig.main, "main-french");
    ASSERT_TRUE(rig.OpenAbout());
    rig.Shot(rig.main->About(), "about-french");
    rig.main->About().close();
    ASSERT_TRUE(rig.OpenGraduation());
    rig.Shot(rig.main->Graduation(), "graduation-french");
    rig.main->Graduation().close();

    // German comes only from LMT9.ini; the language switch reaches it the same way.
    rig.core->Language().Set(3);
    rig.main->SetProgramLanguage(French); // the language the panels are in now
    rig.Shot(*rig.main, "main-german");
    ASSERT_TRUE(rig.ShowSystemStatus());
    rig.Shot(rig.main->SystemStatus(), "system-status-german");
}
