// The settings dialog and the time-slot dialog drawn offscreen with the
// limiter's values, in every language: no text is cut off. With
// LMT_SCREENSHOT_DIR set the pictures are saved there (docs/screenshots):
//   LMT_SCREENSHOT_DIR=docs/screenshots build/bin/test_client
//   --gtest_filter='SettingsScreenshots.*'

#include "SettingsSample.h"
#include "WindowRig.h"

#include <features/SettingsDialog.h>
#include <features/TimeSlotsDialog.h>

#include <support/Screenshots.h>

#include <QTabBar>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::WindowRig;

namespace {

// A window rig whose fake limiter, bound to the rig's server, holds the sample configuration, plus
// a collector that checks and saves the pictures.
struct SettingsShotRig : WindowRig {
    FakeLimiter limiter{server};
    test::Screenshots shots{QStringLiteral("lmtclient")};

    SettingsShotRig() { lmt::test::HoldSample(limiter); }

    // The window takes its preferred size first, so CutOff judges the layout a user would get; the
    // name in the failure message tells which picture failed.
    void Shot(QWidget& w, const QString& name) {
        w.adjustSize();
        EXPECT_EQ(test::Screenshots::CutOff(w), QStringList()) << name.toStdString();
        shots.Save(w, name);
    }
    bool Connect() {
        MenuAction("Connect1")->trigger();
        return WaitForSignal(core.get(), &ClientCore::LoginAccepted, 3000) && LimiterAppears() &&
               Settle();
    }
    // The main window is handed the index that was in force before the switch, read before Set
    // changes it.
    void Language(int index) {
        const int previous = core->Language().Index();
        core->Language().Set(index);
        main->SetProgramLanguage(previous);
    }
    // Both dialogs in adjust mode, with their values, as `suffix`.
    void ShootBoth(const QString& suffix) {
        MenuAction("Systemsettings1")->trigger();
        // MemoryAnswerArrived can fire for other reads too, so the wait ends only once the dialog
        // reports its values in.
        ASSERT_TRUE(WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                                  [this] { return main->Settings().ValuesArrived(); }));
        Shot(main->Settings(), QStringLiteral("settings") + suffix);
        main->Settings().close();
        MenuAction("Timeslots1")->trigger();
        ASSERT_TRUE(WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                                  [this] { return main->TimeSlots().WeekArrived(); }));
        // The picture shows the tab at index 5.
        main->TimeSlots().Days()->setCurrentIndex(5);
        Shot(main->TimeSlots(), QStringLiteral("time-slots") + suffix);
        main->TimeSlots().close();
        // Nothing was changed, so closing either dialog raised no prompt.
        EXPECT_TRUE(prompts.Log().isEmpty());
    }
};

TEST(SettingsScreenshots, InEveryLanguage) {
    SettingsShotRig rig;
    ASSERT_TRUE(rig.Connect());
    rig.ShootBoth(QString());
    // The default language is shot first with no suffix; each other language adds its suffix to
    // both picture names.
    const std::pair<int, const char*> others[] = {{Dutch, "-nl"}, {French, "-fr"}, {German, "-de"}};
    for (auto [language, suffix] : others) {
        rig.Language(language);
        rig.ShootBoth(QString::fromLatin1(suffix));
    }
}

} // namespace
