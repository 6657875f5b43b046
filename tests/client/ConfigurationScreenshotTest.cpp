// The owner, upload-history, installer-identity, daylight-saving and clock
// windows drawn offscreen with live values from the scripted limiter, in every
// language: no text is cut off. With LMT_SCREENSHOT_DIR set the pictures are
// saved there (docs/screenshots):
//   LMT_SCREENSHOT_DIR=docs/screenshots build/bin/test_client
//   --gtest_filter='ConfigurationScreenshots.*'

#include "WindowRig.h"

#include <features/ClockDialog.h>
#include <features/DaylightSavingDialog.h>
#include <features/InstallerIdentityDialog.h>
#include <features/OwnersDialog.h>
#include <features/UploadHistoryDialog.h>

#include <core/DaylightSavingTable.h>
#include <core/UploadHistory.h>

#include <support/Screenshots.h>

#include <QCoreApplication>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::QuietPoll;
using lmt::test::WindowRig;

namespace {

// Sets up one scripted limiter with an owner, three upload-history entries, a daylight-saving
// table for Europe/Amsterdam, clock registers and a stored installer identity, so each window of
// the group has values to show once the rig is connected.
struct ShotRig : WindowRig {
    FakeLimiter limiter{server};
    test::Screenshots shots{QStringLiteral("lmtclient")};

    ShotRig() : WindowRig(QuietPoll()) {
        // The rig's clock is set to a July evening in Amsterdam, a date inside summer time, so
        // every run draws the same time.
        clock.Set(QDateTime(QDate(2025, 7, 4), QTime(21, 14, 30), QTimeZone("Europe/Amsterdam")));
        test::PutOwner(limiter, {"Cafe De Gouden Leeuw", "Oudegracht 101", "3511 AG", "Utrecht",
                                 "030-2311111"});
        // History slots 0 to 2 get entries with different marks and two installers, so the history
        // window has several mark names and identities to lay out.
        PutHistory(0, QDateTime(QDate(2024, 11, 2), QTime(14, 5)), HistoryMark::All,
                   test::SampleInstaller("Soundcheck Installations", "J. de Vries", 4711));
        PutHistory(1, QDateTime(QDate(2025, 3, 10), QTime(10, 42)),
                   HistoryMark::SystemSettings | HistoryMark::TimeSlots,
                   test::SampleInstaller("LMT Service", "P. Janssen", 1001));
        PutHistory(2, QDateTime(QDate(2025, 6, 25), QTime(16, 30)), HistoryMark::DaylightSaving,
                   test::SampleInstaller("Soundcheck Installations", "J. de Vries", 4711));
        test::PutDstTable(limiter, QTimeZone("Europe/Amsterdam"));
        // The clock window reads these seven bytes from area 2 of the scripted limiter.
        const uint8_t registers[7] = {0x25, 0x14, 0x20, 0x06, 0x04, 0x07, 0x25};
        for (int i = 0; i < 7; ++i)
            limiter.area2[i] = registers[i];
        limiter.status[1] = 0x20; // summer time
        // The installer window takes its values from these settings, not from the limiter.
        settings.StoreInstaller(
            test::SampleInstaller("Soundcheck Installations", "J. de Vries", 4711));
        // The dialog gets the same zone as the table put into the limiter above.
        main->DaylightSaving().SetTimeZone(QTimeZone("Europe/Amsterdam"));
    }
    void PutHistory(int k, const QDateTime& when, uint8_t marks, const InstallerIdentity& who) {
        test::PutHistory(limiter, k, when, marks, who);
    }
    void Shot(QWidget& w, const QString& name) {
        // The texts came in just now: their layout requests are still posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // adjustSize runs after the posted layouts, so the window takes the size its new texts
        // need before CutOff checks it.
        w.adjustSize();
        // CutOff lists the texts that don't fit; only an empty list passes, and the picture name
        // goes with any failure.
        EXPECT_EQ(test::Screenshots::CutOff(w), QStringList()) << name.toStdString();
        shots.Save(w, name);
    }
    // Chains the three steps and stops at the first that fails.
    bool Connect() { return ConnectFromMenu() && LimiterAppears() && Settle(); }

    // Every window of this group, each with its values in, under a name
    // ending in `suffix`.
    void ShootAll(const QString& suffix) {
        // Each window follows the same order: open it, wait up to 3000 ms for its answer with its
        // own readiness check as the condition, shoot it, and close it before the next opens.
        main->Owners().OwnerInfoClick(nullptr, true);
        ASSERT_TRUE(WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                                  [this] { return main->Owners().Read(); }));
        Shot(main->Owners(), QStringLiteral("owners") + suffix);
        main->Owners().close();

        MenuAction("Uploadhistory1")->trigger();
        ASSERT_TRUE(WaitForSignal(&main->Context().history, &UploadHistory::LoadingChanged, 3000,
                                  [this] { return main->Context().history.Cached(); }));
        Shot(main->History(), QStringLiteral("upload-history") + suffix);
        main->History().close();

        MenuAction("DST1")->trigger();
        ASSERT_TRUE(WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                                  [this] { return main->DaylightSaving().ReadComplete(); }));
        Shot(main->DaylightSaving(), QStringLiteral("daylight-saving") + suffix);
        main->DaylightSaving().close();

        MenuAction("Clock2")->trigger();
        // Asks for a status poll at once; the wait below needs the clock window to report Ticking.
        core->StatusPoll();
        ASSERT_TRUE(WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                                  [this] { return main->LimiterClock().Ticking(); }));
        ASSERT_TRUE(Settle());
        Shot(main->LimiterClock(), QStringLiteral("clock") + suffix);
        main->LimiterClock().close();

        // No wait here: the installer window's values come from the settings stored in the
        // constructor.
        MenuAction("InstallerIdentity1")->trigger();
        Shot(main->Installer(), QStringLiteral("installer-identity") + suffix);
        main->Installer().close();
    }
};

TEST(ConfigurationScreenshots, InEnglish) {
    ShotRig rig;
    ASSERT_TRUE(rig.Connect());
    // The empty suffix gives the English pictures the bare names, such as "owners".
    rig.ShootAll(QString());
}

TEST(ConfigurationScreenshots, InTheOtherLanguages) {
    ShotRig rig;
    ASSERT_TRUE(rig.Connect());
    // Each language switch goes through the menu, and the same five windows are shot again under
    // that language's suffix.
    rig.MenuAction("Dutch2")->trigger();
    rig.ShootAll(QStringLiteral("-dutch"));
    rig.MenuAction("French2")->trigger();
    rig.ShootAll(QStringLiteral("-french"));
    // German comes only from LMT9.ini; the language switch reaches it the same way.
    rig.core->Language().Set(3);
    rig.main->SetProgramLanguage(2);
    rig.ShootAll(QStringLiteral("-german"));
}

} // namespace
