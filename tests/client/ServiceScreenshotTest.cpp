// The service dialog's three pages, the display dialog, the automatic
// installation and its level entry drawn offscreen with live values, in every
// language: no text is cut off. With LMT_SCREENSHOT_DIR set the pictures are
// saved there (docs/screenshots):
//   LMT_SCREENSHOT_DIR=docs/screenshots build/bin/test_client
//   --gtest_filter='ServiceScreenshots.*'

#include "FakeDisplay.h"
#include "WindowRig.h"

#include <features/AutoInstallDialog.h>
#include <features/DisplayDialog.h>
#include <features/ServiceDialog.h>

#include <core/NoteReader.h>
#include <core/ServiceNotes.h>

#include <support/Screenshots.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeDisplay;
using lmt::test::FakeLimiter;
using lmt::test::QuietPoll;
using lmt::test::WindowRig;

namespace {

// Posted layout requests are handled before adjustSize, so the size follows the texts of the
// current language. CutOff must then report no cut-off texts before the picture is saved.
void Shot(test::Screenshots& shots, QWidget& w, const QString& name) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    w.adjustSize();
    EXPECT_EQ(test::Screenshots::CutOff(w), QStringList()) << name.toStdString();
    shots.Save(w, name);
}

struct LimiterShots : WindowRig {
    FakeLimiter limiter{server};
    test::Screenshots shots{QStringLiteral("lmtclient")};

    // The three notes are stored with the same NoteWrites the client uses, so the service dialog
    // reads back bytes in the very layout it would write.
    LimiterShots() : WindowRig(QuietPoll()) {
        const char* subjects[3] = {"Amplifier rack moved", "Mic replaced", "Visit 12-03"};
        for (int slot = 0; slot < 3; ++slot)
            for (const MemoryBlock& w : notes::NoteWrites(
                     slot, QString::fromLatin1(subjects[slot]),
                     QStringLiteral("Checked by J. de Vries\nLevels as agreed with the venue.")))
                for (int i = 0; i < w.Count(); ++i)
                    limiter.area1[w.address + i] = uint8_t(w.bytes[i]);
        // These are laid out as TakePointers reads them: event 12 and 0x0128, samples 0 and
        // 0x009C40, FAT 50 and 9.
        const uint8_t pointers[12] = {0, 12, 1, 40, 0, 0, 0, 0, 0x9C, 0x40, 50, 9};
        for (int i = 0; i < 12; ++i)
            limiter.area1[0x700 + i] = pointers[i];
        limiter.area1[4] = 200;
        // These three bytes sit at 0x23E7–0x23E9, where the serial number is kept.
        limiter.area1[0x23E7] = 0x01;
        limiter.area1[0x23E8] = 0x87;
        limiter.area1[0x23E9] = 0x8A;
    }

    // The notes, memory and service pages are shot in that order, each after its own answer
    // arrives. The dialog goes back to the notes page and waits for the list again before it
    // closes. The installation is then shot before and after three presses of StartBut, together
    // with its level entry.
    void ShootAll(const QString& suffix) {
        ServiceDialog& service = main->Service();
        service.Open();
        ASSERT_TRUE(WaitForSignal(&service.Reader(), &NoteReader::Listed, 3000));
        auto* box = test::Find<QComboBox>(&service, "NoteBox");
        box->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the signal is sent by hand to start reading
        // the first note's memo.
        Q_EMIT box->activated(0);
        ASSERT_TRUE(WaitForSignal(&service.Reader(), &NoteReader::MemoRead, 3000));
        Shot(shots, service, QStringLiteral("service-notes") + suffix);
        auto* pages = test::Find<QTabWidget>(&service, "PageControl");
        pages->setCurrentIndex(ServiceDialog::MemoryPage);
        ASSERT_TRUE(WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                                  [&] { return service.MemoryShown(); }));
        Shot(shots, service, QStringLiteral("service-memory") + suffix);
        pages->setCurrentIndex(ServiceDialog::ServicePage);
        ASSERT_TRUE(Settle());
        Shot(shots, service, QStringLiteral("service-mode") + suffix);
        pages->setCurrentIndex(ServiceDialog::NotesPage);
        ASSERT_TRUE(WaitForSignal(&service.Reader(), &NoteReader::Listed, 3000));
        service.close();

        prompts.Script(Prompts::Ok);
        MenuAction("Autoinstall1")->trigger();
        AutoInstallDialog& install = main->AutoInstall();
        Shot(shots, install, QStringLiteral("auto-install") + suffix);
        auto* start = test::Find<QPushButton>(&install, "StartBut");
        start->click();
        start->click();
        start->click();
        Shot(shots, install, QStringLiteral("auto-install-step") + suffix);
        Shot(shots, install.LevelEntry(), QStringLiteral("level-entry") + suffix);
        install.LevelEntry().close(); // gives the installation window back
        // The procedure is reset so that the next language's ShootAll starts from the same step.
        install.Procedure().Reset();
        install.close();
        ASSERT_TRUE(Settle());
    }
};

TEST(ServiceScreenshots, LimiterWindowsInEveryLanguage) {
    LimiterShots rig;
    ASSERT_TRUE(rig.ConnectFromMenu() && rig.LimiterAppears() && rig.Settle());
    rig.ShootAll(QString());
    const std::pair<const char*, const char*> others[] = {{"Dutch2", "-dutch"},
                                                          {"French2", "-french"}};
    // Each menu switch is followed by the full set of pictures for that language.
    for (auto [menu, suffix] : others) {
        rig.MenuAction(menu)->trigger();
        rig.ShootAll(QString::fromLatin1(suffix));
    }
    // German comes only from LMT9.ini; the language switch reaches it the same way.
    rig.core->Language().Set(3);
    rig.main->SetProgramLanguage(2);
    rig.ShootAll(QStringLiteral("-german"));
}

// The service code is typed into the main window before Display1 is triggered. The picture waits
// until the dialog's reading panel is no longer visible.
TEST(ServiceScreenshots, DisplayDialogWithItsLedTest) {
    WindowRig rig(QuietPoll());
    FakeDisplay display{rig.server};
    test::Screenshots shots{QStringLiteral("lmtclient")};
    ASSERT_TRUE(rig.ConnectFromMenu());
    display.Appear();
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::DisplayFirmwareInfoArrived, 3000));
    QTest::keyClicks(rig.main.get(), rig.settings.ServiceCode());
    rig.MenuAction("Display1")->trigger();
    DisplayDialog& dialog = rig.main->DisplayUnit();
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::MessageArrived, 3000,
                              [&] { return !dialog.Reading().PanelVisible(); }));
    Shot(shots, dialog, QStringLiteral("display"));
    dialog.close();
}

} // namespace
