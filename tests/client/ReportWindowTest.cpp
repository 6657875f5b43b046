// The report window on the scripted limiter: from the LMT menu it reads the
// logged days, reads each chosen day once and writes the files, then offers to
// open the folder; Cancel stops the reads and writes nothing.

#include "WindowRig.h"

#include <features/EventLogDialog.h>
#include <features/ReportDialog.h>

#include <support/Screenshots.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::WindowRig;

namespace {

// Friday 7 and Sunday 9 March 2025 with an evening each (two hours from
// 20:00), Saturday without a log; limiter 123456.
struct ReportRig : WindowRig {
    // Answers the report's requests from the area bytes the constructor fills in, and records in
    // `received` every request the client sends.
    FakeLimiter limiter{server};
    QTemporaryDir out;
    QStringList opened;

    // Table of contents entries 3 and 4 name the two days, each pointing at three event records
    // from index `first` and at 120 samples. Saturday has no entry, so the report lists only two
    // days.
    ReportRig() {
        const int days[] = {7, 9};
        for (int k = 0; k < 2; ++k) {
            const int first = 100 + 10 * k; // event table index
            const uint32_t pointer = 1000 + 200 * uint32_t(k);
            // The entry gives the year as 25, then month, day, a zero, the first event's index, 3
            // records and 120 samples.
            PutBytes(0x400 + 8 * (3 + k), {25, 3, uint8_t(days[k]), 0, uint8_t(first), 3, 0, 120});
            const uint8_t head = uint8_t(2025 - 2003);
            PutBytes(0x4000 + 8 * first,
                     {uint8_t(1 << 5 | head), 3, uint8_t(days[k]), 20, 0, 0, 0, 0});
            // The second record carries the sample pointer in bytes 5 to 7, laid out like `Active`
            // in ReportSample.h.
            PutBytes(0x4000 + 8 * (first + 1),
                     {head, 3, uint8_t(days[k]), 20, 0, uint8_t(pointer >> 16),
                      uint8_t(pointer >> 8), uint8_t(pointer)});
            PutBytes(0x4000 + 8 * (first + 2),
                     {uint8_t(3 << 5 | head), 3, uint8_t(days[k]), 21, 5, 0, 0, 0});
            // Each sample is an average byte and a peak byte coded as (dBA − 50) × 2, as `Byte`
            // does: the averages run 88 to 97 dBA and each peak is 8 dB higher.
            for (int s = 0; s < 120; ++s) {
                const int at = 0x10000 + 2 * int(pointer + uint32_t(s));
                limiter.area1[at] = uint8_t((88 + s % 10 - 50) * 2);
                limiter.area1[at + 1] = uint8_t((96 + s % 10 - 50) * 2);
            }
        }
        // The same limit slots for every weekday, so the day before each logged day has them too.
        // The slot bytes are laid out like those that `TakeLimitBlock` reads in SampleDayTest.
        for (int w = 0; w < 7; ++w) {
            PutBytes(0x100 + 8 * w, {8, 0, 20, 30, 23, 0, 0, 0});
            PutBytes(0x138 + 4 * w, {6, 0, 10, 0});
        }
        // Address 0 holds the threshold, 100 here, as in SampleDayTest's limit blocks.
        PutBytes(0, {100});
        PutBytes(0x23E7, {0x01, 0xE2, 0x40}); // 123456
        // The same three graduation bytes that ReportFilesTest gives its device.
        limiter.area0[32] = 26;
        limiter.area0[33] = 6;
        limiter.area0[34] = 30;
        test::PutOwner(limiter, {"Cafe De Gouden Leeuw", "Markt 12", "1234 AB", "Utrecht", ""});
        // Folders are recorded instead of opened, so a test can check which folder would have been
        // shown.
        Report().SetFolderOpener([this](const QString& folder) { opened << folder; });
        // UTC keeps the logged clock minutes and day boundaries unshifted.
        Report().SetTimeZone(QTimeZone::utc());
    }
    void PutBytes(int address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            limiter.area1[address++] = b;
    }
    ReportDialog& Report() { return main->ReportWindow(); }
    bool OpenFromMenu() {
        if (!ConnectFromMenu() || !LimiterAppears() || !Settle())
            return false;
        // Cleared after connecting, so `Reads` counts only what the report itself asks for.
        limiter.received.clear();
        MenuAction("Report1")->trigger();
        if (!WaitForSignal(&Report(), &ReportDialog::DaysListed, 5000))
            return false;
        Find<QLineEdit>(&Report(), "ReportFolder")->setText(out.path());
        return true;
    }
    // How often each area 1 address was read.
    QMap<int, int> Reads() const {
        // A read request has 0x88 in `Data[1]` and, for area 1, the address's upper part plus one
        // in `Data[3]`. `Data[3]` 2, 0x23, 0x45 therefore counts as address 0x12345, and requests
        // for the other areas are left out.
        QMap<int, int> reads;
        for (const LimiterMessage& m : limiter.received)
            if (m.Data[1] == 0x88 && m.Data[3] >= 1 && m.Data[3] <= 4)
                ++reads[(m.Data[3] - 1) * 0x10000 + (m.Data[4] << 8 | m.Data[5])];
        return reads;
    }
};

TEST(ReportWindow, FromTheMenuReadsEachDayOnceWritesTheFilesAndOpensTheFolder) {
    ReportRig rig;
    ASSERT_TRUE(rig.OpenFromMenu());
    auto* first = rig.Find<QComboBox>(&rig.Report(), "FirstDay");
    ASSERT_EQ(first->count(), 2);
    EXPECT_EQ(first->currentText(), QStringLiteral("Fri 7 March 2025"));
    EXPECT_EQ(rig.Find<QComboBox>(&rig.Report(), "LastDay")->currentText(),
              QStringLiteral("Sun 9 March 2025"));
    EXPECT_EQ(rig.Find<QLineEdit>(&rig.Report(), "ReportName")->placeholderText(),
              QStringLiteral("lmt9-123456-2025-03-07-2025-03-09"));
    test::Screenshots shots(QStringLiteral("lmtclient"));
    EXPECT_TRUE(shots.Save(rig.Report(), QStringLiteral("report")));

    // Answers the question that follows a successful write, so the folder opener runs.
    rig.prompts.Script(Prompts::Yes); // "Open the folder?"
    bool written = false;
    QObject::connect(&rig.Report(), &ReportDialog::ReportFinished, [&](bool ok) { written = ok; });
    std::vector<int> days;
    QObject::connect(&rig.Report().Loader(), &ReportLoader::Progress,
                     [&](int day, int, int) { days.push_back(day); });
    rig.Find<QPushButton>(&rig.Report(), "ReportCreate")->click();
    ASSERT_TRUE(WaitForSignal(&rig.Report(), &ReportDialog::ReportFinished, 10000));
    EXPECT_TRUE(written);
    // The last progress reported is the second day: Saturday, having no log, is never read.
    EXPECT_EQ(days.back(), 2);
    // Name order puts the upper-case SHA256SUMS first.
    EXPECT_EQ(QDir(rig.out.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"SHA256SUMS", "lmt9-123456-2025-03-07-2025-03-09-laeq15.csv",
                           "lmt9-123456-2025-03-07-2025-03-09-minutes.csv",
                           "lmt9-123456-2025-03-07-2025-03-09.pdf"}));
    ASSERT_FALSE(rig.prompts.Log().isEmpty());
    EXPECT_EQ(rig.prompts.Log().back().caption, QStringLiteral("Report written"));
    EXPECT_TRUE(rig.prompts.Log().back().text.contains(QDir::toNativeSeparators(rig.out.path())));
    EXPECT_EQ(rig.opened, QStringList{rig.out.path()});
    // After success the dialog closes.
    EXPECT_FALSE(rig.Report().isVisible());

    // The table of contents once, every event record and sample block once.
    const QMap<int, int> reads = rig.Reads();
    // All 64 table of contents entries are read once, including the empty ones.
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(reads.value(0x400 + 8 * k), 1) << k;
    for (int e : {100, 101, 102, 110, 111, 112})
        EXPECT_EQ(reads.value(0x4000 + 8 * e), 1) << e;
    // Samples go in reads of four (8 bytes), so every fourth sample starts a read; the first day's
    // blocks are checked.
    for (int s = 0; s < 120; s += 4)
        EXPECT_EQ(reads.value(0x10000 + 2 * (1000 + s)), 1) << s;
}

TEST(ReportWindow, CancelStopsTheReadsAndWritesNothing) {
    ReportRig rig;
    ASSERT_TRUE(rig.OpenFromMenu());
    std::optional<bool> finished;
    QObject::connect(&rig.Report(), &ReportDialog::ReportFinished, [&](bool ok) { finished = ok; });
    // Cancel as soon as the first day is being read (the picture shows it).
    test::Screenshots shots(QStringLiteral("lmtclient"));
    // Cancels from inside the progress signal, while the first day's reads are under way.
    QObject::connect(&rig.Report().Loader(), &ReportLoader::Progress, [&](int day, int, int) {
        if (day != 1)
            return;
        EXPECT_TRUE(shots.Save(rig.Report(), QStringLiteral("report-reading")));
        rig.Find<QPushButton>(&rig.Report(), "ReportCancel")->click();
    });
    rig.Find<QPushButton>(&rig.Report(), "ReportCreate")->click();
    ASSERT_TRUE(WaitForSignal(&rig.Report(), &ReportDialog::ReportFinished, 10000,
                              [&] { return finished.has_value(); }));
    EXPECT_FALSE(*finished);
    EXPECT_FALSE(rig.Report().Loader().Running());
    // After a cancel the dialog stays open and can be started again.
    EXPECT_TRUE(rig.Report().isVisible());
    EXPECT_TRUE(rig.Find<QPushButton>(&rig.Report(), "ReportCreate")->isEnabled());
    // Whatever answers were still on their way come and go: nothing is written.
    ASSERT_TRUE(rig.Settle(false));
    EXPECT_EQ(QDir(rig.out.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    // Stopped before the first day's events were asked for.
    for (int address : rig.Reads().keys())
        EXPECT_LT(address, 0x4000) << address;
}

TEST(ReportWindow, FromTheEventLogWithItsDaysAndBack) {
    ReportRig rig;
    ASSERT_TRUE(rig.ConnectFromMenu() && rig.LimiterAppears() && rig.Settle());
    rig.MenuAction("Readsampledata1")->trigger();
    auto* tocBox = rig.Find<QComboBox>(&rig.main->EventLog(), "TOCBox");
    ASSERT_TRUE(WaitForSignal(&rig.main->EventLog().Loader(), &LogLoader::Finished, 5000,
                              [&] { return tocBox->isEnabled(); }));
    rig.limiter.received.clear();
    // The report takes the days the event log already read, and the event log is disabled until
    // the report closes.
    rig.Find<QPushButton>(&rig.main->EventLog(), "ReportButton")->click();
    ASSERT_TRUE(rig.Report().isVisible());
    EXPECT_FALSE(rig.main->EventLog().isEnabled());
    EXPECT_EQ(rig.Find<QComboBox>(&rig.Report(), "LastDay")->count(), 2);
    ASSERT_TRUE(rig.Settle(false));
    // The table of contents is not read again.
    EXPECT_EQ(rig.Reads().value(0x400), 0); // the event log's days, not read again
    rig.Find<QPushButton>(&rig.Report(), "ReportCancel")->click();
    EXPECT_FALSE(rig.Report().isVisible());
    // Cancelling closes the report and enables the event log again.
    EXPECT_TRUE(rig.main->EventLog().isEnabled());
}

} // namespace
