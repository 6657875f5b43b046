// The monitor windows: level, freeze, clear, translation, batching, the bound
// on kept lines, the time stamps and the Close button.
#include "DesktopHarness.h"
#include <ui/MonitorWindow.h>

#include <support/ManualClock.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

using namespace lmt;
using namespace lmt::server;

namespace {

// Fixture shared by the monitor tests: both monitors are shown from the start, the kept-line bound
// is 50, and SetUp leaves both windows empty with the engine stopped, so each test sees only the
// lines it adds itself.
struct Monitors : ::testing::Test {
    // Before the windows, which may stamp lines until they are gone.
    ManualClock clock{QDateTime(QDate(2025, 6, 15), QTime(9, 5, 7, 123))};
    // Members are built in declaration order and destroyed in reverse, so this harness, and the
    // windows it owns, goes away before the clock above.
    DesktopHarness h{IniWithMonitors(true, true)};
    // These three pointers are filled in SetUp and point into objects the harness owns; they stay
    // valid as long as h does.
    MonitorHub* hub = nullptr;
    MonitorWindow* data = nullptr;
    MonitorWindow* network = nullptr;

    void SetUp() override {
        // Set before Start so the windows are built with this bound; the batching test counts on
        // exactly 50.
        h.desktop.monitorMaxLines = 50;
        // A fatal failure inside SetUp skips the test body, so the pointers below are never used
        // unset.
        ASSERT_TRUE(h.Start());
        hub = &h.server->Monitors();
        data = &h.windows->DataMonitor();
        network = &h.windows->NetworkMonitor();
        // No lines of the link search in between.
        h.server->Engine().Stop();
        // Start from empty windows (the engine has written its first lines).
        for (MonitorWindow* w : {data, network}) {
            // Flushing and then clicking Clear leaves neither shown nor pending lines, whatever
            // the engine wrote before it was stopped.
            w->Flush();
            QTest::mouseClick(h.Find<QPushButton>(*w, "ClearButton"), Qt::LeftButton);
        }
    }
};

} // namespace

// Freeze drops lines rather than holding them: "while frozen" never appears. "before" was still
// pending when Freeze was clicked and survives, so freezing does not throw away lines already
// queued.
TEST_F(Monitors, FreezeDropsLinesUntilContinue) {
    auto* freeze = h.Find<QPushButton>(*data, "FreezeButton");
    ASSERT_NE(freeze, nullptr);
    EXPECT_EQ(freeze->text(), QStringLiteral("Freeze"));
    hub->AddSerialLine(1, QStringLiteral("before"));
    QTest::mouseClick(freeze, Qt::LeftButton);
    EXPECT_EQ(freeze->text(), QStringLiteral("Continue"));
    hub->AddSerialLine(1, QStringLiteral("while frozen"));
    QTest::mouseClick(freeze, Qt::LeftButton);
    EXPECT_EQ(freeze->text(), QStringLiteral("Freeze"));
    hub->AddSerialLine(1, QStringLiteral("after"));
    // Flush pushes the pending batch out at once instead of waiting for the window's own timed
    // flush.
    data->Flush();
    EXPECT_EQ(data->Lines(), (QStringList{"before", "after"}));
}

// The slider starts at 1 and is pushed into the hub's NetworkLevel. A line shows only if its level
// is not above the slider: at 0 the level-1 ping is dropped and the level-0 line is kept, and at 2
// the raw frame gets through and shows translated.
TEST_F(Monitors, LevelSliderFiltersAndTheNetworkLevelGoesToSyslog) {
    auto* slider = h.Find<QSlider>(*network, "LevelSlider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 1);
    slider->setValue(0);
    EXPECT_EQ(hub->NetworkLevel(), 0);
    // Level 1 with the slider at 0: filtered out when it is added, not when the batch is flushed.
    hub->AddNetworkLine(1, QStringLiteral("Pinged by 10.0.0.9"));
    hub->AddNetworkLine(0, QStringLiteral("Connecting from 10.0.0.9:5000"));
    // Raising the level afterwards does not bring back the line that was dropped.
    slider->setValue(2);
    hub->AddNetworkLine(2, QStringLiteral("> 10.0.0.9: $FD $01 $8A $03 $F3 $FF "));
    network->Flush();
    EXPECT_EQ(network->Lines(),
              (QStringList{"Connecting from 10.0.0.9:5000", "Receive from 10.0.0.9: Alive"}));
}

// The mode is taken at the moment each line is added. Both lines are flushed after Enter, yet the
// first stays translated and only the second shows raw.
TEST_F(Monitors, TranslatedLinesAndRawLinesInServiceMode) {
    data->SetLevel(2);
    hub->AddSerialLine(2, QStringLiteral("RX: $F9"));
    h.windows->Service().Enter();
    hub->AddSerialLine(2, QStringLiteral("RX: $FD $01 $8A $03 $F3 $FF "));
    data->Flush();
    EXPECT_EQ(data->Lines(), (QStringList{"Receive ACK", "RX: $FD $01 $8A $03 $F3 $FF "}));
}

// A hidden network monitor queues nothing, while a hidden data monitor still keeps its line
// pending.
TEST_F(Monitors, HiddenNetworkMonitorCollectsNothingTheDataMonitorDoes) {
    network->hide();
    data->hide();
    hub->AddNetworkLine(0, QStringLiteral("Connecting from 10.0.0.9:5000"));
    hub->AddSerialLine(0, QStringLiteral("Switched to port fake0"));
    EXPECT_EQ(network->Pending(), 0);
    EXPECT_EQ(data->Pending(), 1);
}

TEST_F(Monitors, LinesArriveInBatchesAndTheWindowKeepsABoundedNumber) {
    QSignalSpy flushed(data, &MonitorWindow::Flushed);
    for (int i = 0; i < 500; ++i)
        hub->AddSerialLine(1, QStringLiteral("line %1").arg(i));
    EXPECT_EQ(data->Lines(), QStringList()) << "nothing is appended line by line";
    // The pending buffer is bounded by the same 50 and drops the oldest lines first.
    EXPECT_LE(data->Pending(), 50);
    // Waits up to 2000 ms for the window's own flush; Flush is not called here.
    ASSERT_TRUE(flushed.wait(2000));
    // All 500 adds end up in a single batch, so Flushed fires once.
    EXPECT_EQ(flushed.count(), 1);
    const QStringList lines = data->Lines();
    ASSERT_EQ(lines.size(), 50);
    EXPECT_EQ(lines.first(), QStringLiteral("line 450"));
    EXPECT_EQ(lines.last(), QStringLiteral("line 499"));
    for (int i = 500; i < 520; ++i)
        hub->AddSerialLine(1, QStringLiteral("line %1").arg(i));
    data->Flush();
    EXPECT_EQ(data->Lines().size(), 50);
    EXPECT_EQ(data->Lines().last(), QStringLiteral("line 519"));
}

// Clear drops both the shown "one" and the still pending "two", so flushing after the click brings
// nothing back.
TEST_F(Monitors, ClearEmptiesTheWindow) {
    hub->AddSerialLine(0, QStringLiteral("one"));
    data->Flush();
    hub->AddSerialLine(0, QStringLiteral("two"));
    QTest::mouseClick(h.Find<QPushButton>(*data, "ClearButton"), Qt::LeftButton);
    data->Flush();
    EXPECT_TRUE(data->Lines().isEmpty());
}

// Every line shows when it came, to the millisecond; the text after the stamp
// is the line as before (translated, or raw in service mode).
TEST_F(Monitors, EveryLineCarriesItsTime) {
    // The window takes its time stamps from the injected clock, which stays fixed until Set is
    // called.
    data->SetClock(clock);
    data->SetLevel(2);
    hub->AddSerialLine(2, QStringLiteral("RX: $F9"));
    // The stamp is taken when a line is added, not when it is flushed. Both lines go out in one
    // flush but carry different times.
    clock.Set(QDateTime(QDate(2025, 6, 15), QTime(23, 59, 59, 7)));
    hub->AddSerialLine(0, QStringLiteral("Switched to port fake0"));
    data->Flush();
    // Hours, minutes, seconds and three-digit milliseconds, then two spaces: 7 ms shows as ".007".
    EXPECT_EQ(data->ShownLines(),
              (QStringList{"09:05:07.123  Receive ACK", "23:59:59.007  Switched to port fake0"}));
    // Lines returns the text without its stamp; only ShownLines includes it.
    EXPECT_EQ(data->Lines(), (QStringList{"Receive ACK", "Switched to port fake0"}));
}

// "Close" ends the window as its close box does: the ini and the menu forget it.
TEST_F(Monitors, CloseButtonClosesAsTheCloseBoxDoes) {
    // Checks that the ini says TRUE before the click, so the FALSE afterwards comes from the Close
    // button.
    ASSERT_EQ(h.Ini(QStringLiteral("Show Windows"), QStringLiteral("NetworkMonitor")),
              QStringLiteral("TRUE"));
    auto* close = h.Find<QPushButton>(*network, "CloseButton");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(network->isVisible());
    EXPECT_EQ(h.Ini(QStringLiteral("Show Windows"), QStringLiteral("NetworkMonitor")),
              QStringLiteral("FALSE"));
    // Closing also unchecks the menu entry that shows this window.
    EXPECT_FALSE(h.Menu().showNetworkMonitor->isChecked());
    // Only the window that was closed is affected; the data monitor stays open.
    EXPECT_TRUE(data->isVisible());
}
