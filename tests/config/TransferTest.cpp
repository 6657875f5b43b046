/*
 * Runs ConfigTransfer downloads and uploads against the limiter simulated behind DeviceLine, with
 * a manual clock fixing the time. Fixture builds the clock, line, CommandLink, image and
 * ConfigTransfer in that order, resets the image to defaults, shortens the timeouts and spies on
 * the progress signals. Run starts one transfer and waits for its Finished signal. The tests check
 * the progress counts, the single message shown, and what lands in the image or the device's
 * table. They also check that scripted faults end in one error, leave the image's days as they
 * were and close the line.
 */
#include "DeviceLine.h"

#include <core/CommandLink.h>
#include <core/ConfigFile.h>
#include <core/ConfigTransfer.h>
#include <core/Texts.h>

#include <Wait.h>

#include <support/ManualClock.h>
#include <support/ScriptedPrompts.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "ConfigTestData.h"

using namespace lmt::config;

namespace {

// Members are built in declaration order, and that order matters: the line's time source reads
// clock, link wraps line, transfer uses all of them, and the spies need transfer to exist.
struct Fixture {
    lmt::ManualClock clock{testdata::SundayMorning};
    // The lambda captures this, so a Fixture must stay where it was built.
    lmt::test67::DeviceLine line{[this] { return clock.Now(); }};
    CommandLink link{line};
    ConfigImage image;
    lmt::ScriptedPrompts prompts;
    lmt::ProgramLanguage language;
    ConfigTransfer transfer{link, image, prompts, language, clock};
    QSignalSpy started{&transfer, &ConfigTransfer::ProgressStarted};
    QSignalSpy advanced{&transfer, &ConfigTransfer::ProgressAdvanced};

    Fixture() {
        // The defaults take their date from the test's Sunday morning in UTC.
        ResetToDefaults(image, testdata::SundayMorning.toUTC().date(),
                        QStringLiteral("LUMOR Default settings"));
        link.SetTiming({150, 0}); // unpaced; short read windows keep the failure paths quick
        transfer.SetTimeouts({300, 300, 300, 300, 300});
    }
    // Each call makes a fresh spy, so a second Run on the same fixture sees only its own Finished.
    bool Run(bool download) {
        QSignalSpy finished(&transfer, &ConfigTransfer::Finished);
        download ? transfer.Download(QStringLiteral("fake"))
                 : transfer.Upload(QStringLiteral("fake"));
        // Finished may already have been emitted inside Download or Upload, in which case there is
        // nothing to wait for. Otherwise Run waits up to 5 s and treats a timeout as a failure.
        if (finished.isEmpty() && !finished.wait(5000))
            return false;
        // The first argument of the first emission is the success flag.
        return finished.first().first().toBool();
    }
};

} // namespace

TEST(Transfer, DownloadFillsSlotsBypassAndDeviceInfo) {
    Fixture f;
    ASSERT_TRUE(f.Run(true));
    EXPECT_TRUE(f.prompts.Log().isEmpty()); // no message on success
    // A download announces 253 steps and advances exactly that many times.
    EXPECT_EQ(f.started.first().first().toInt(), 253);
    EXPECT_EQ(f.advanced.count(), 253);
    EXPECT_FALSE(f.line.IsOpen());
    // The simulator's week: Friday and Saturday run later.
    EXPECT_EQ(f.image.Days[1], (DaySlots{10, 28, 0, 76, 5, 92, 10}));
    // Index 1 is Monday and index 5 is Friday; the simulator's Friday starts its slots later than
    // Monday.
    EXPECT_EQ(f.image.Days[5], (DaySlots{10, 36, 0, 86, 3, 95, 8}));
    EXPECT_EQ(f.image.Bypass[0], (BypassPeriod{QDate(2025, 12, 31), QDate(2026, 1, 1), true}));
    EXPECT_EQ(f.image.Bypass[2], (BypassPeriod{QDate(2025, 6, 15), QDate(2025, 6, 16), false}));
    // trimmed() allows for blanks around the name as it was read.
    EXPECT_EQ(f.image.Device.LastUpdatedBy.trimmed(), QStringLiteral("LUMOR Factory"));
    EXPECT_EQ(f.image.Device.Status, 0);
    EXPECT_EQ(f.transfer.LimiterClock().Hour, 9);
}

TEST(Transfer, UploadWritesTableAndClock) {
    Fixture f;
    f.image.OperatorName = QStringLiteral("Installer 7");
    f.image.Days[1].Att2 = 12;
    f.image.Bypass[3] = {QDate(2006, 7, 14), QDate(2006, 7, 15), true};
    f.image.Dst[0].Enabled = false;
    f.image.DstBaseYear = 2025;
    ASSERT_TRUE(f.Run(false));
    EXPECT_EQ(f.started.first().first().toInt(), 481);
    EXPECT_EQ(f.advanced.count(), 63 + 481); // the bar stops at its maximum
    ASSERT_EQ(f.prompts.Log().size(), 1);
    EXPECT_EQ(f.prompts.Log().first().caption, QStringLiteral("Uploading finished"));
    EXPECT_EQ(f.prompts.Log().first().text,
              QStringLiteral("The settings have been transferred to the limiter"));

    // This is the device's table as the simulator stored it, one int per entry.
    const auto& t = f.line.device.Table();
    EXPECT_EQ(t[3], 12); // Monday's Att2
    // Bypass period 3 starts at 63 + 3 × 6 = 81. Its six entries are the year (2006 as 6), month
    // and day of its start, then the same for its end.
    EXPECT_EQ(std::vector<int>(t.begin() + 63 + 18, t.begin() + 63 + 24),
              (std::vector<int>{6, 7, 14, 6, 7, 15}));
    EXPECT_EQ(t[63], 0); // disabled periods are zeros
    EXPECT_EQ(f.line.device.DstBytes()[0], 0x00);
    EXPECT_EQ(f.line.device.DstBytes()[1], 0x37);
    EXPECT_EQ(f.line.device.DstBaseYear(), 2025);
    // The operator name reaches the device padded with blanks to 32 bytes, while the image keeps
    // it unpadded.
    EXPECT_EQ(f.line.device.UpdatedBy(), QByteArray("Installer 7").leftJustified(32, ' '));
    // The limiter's clock is set from the manual clock and compared to the minute.
    EXPECT_EQ(f.line.device.LimiterTime().toString(Qt::ISODate).left(16),
              QStringLiteral("2025-06-15T09:05"));
    EXPECT_EQ(f.image.Device.LastUpdatedBy, QStringLiteral("Installer 7"));
    // After a good upload, the image's device record takes the upload date as well as the operator
    // name.
    EXPECT_EQ(QDate(f.image.Device.Year, f.image.Device.Month, f.image.Device.Day),
              QDate(2025, 6, 15));
}

TEST(Transfer, FailuresGiveOneMessageAndChangeNothing) {
    struct Case {
        const char* faults;
        bool download;
    } cases[] = {{"silent:I", true},    {"checksum:RT", true}, {"silent:RD", true},
                 {"checksum:I", false}, {"silent:WT", false},  {"silent:WD", false}};
    for (const Case& c : cases) {
        Fixture f;
        ASSERT_TRUE(f.line.device.SetFaults(QString::fromLatin1(c.faults)));
        const auto daysBefore = f.image.Days;
        EXPECT_FALSE(f.Run(c.download)) << c.faults;
        ASSERT_EQ(f.prompts.Log().size(), 1) << c.faults;
        EXPECT_EQ(f.prompts.Log().first().kind, lmt::Prompts::Kind::Error);
        EXPECT_EQ(f.prompts.Log().first().caption, QStringLiteral("Communication failure"));
        EXPECT_EQ(f.prompts.Log().first().text,
                  QStringLiteral("An error occured while tranferring the data"));
        // The days must be exactly as they were before the failed run.
        EXPECT_EQ(f.image.Days, daysBefore) << c.faults;
        EXPECT_FALSE(f.line.IsOpen()) << c.faults;
    }
}

// With the date write unanswered, the image keeps the device's earlier name and year 2024 rather
// than the new operator name.
TEST(Transfer, DateNotAcknowledgedKeepsTheIdentification) {
    Fixture f;
    ASSERT_TRUE(f.line.device.SetFaults(QStringLiteral("silent:WD")));
    f.image.OperatorName = QStringLiteral("New name");
    EXPECT_FALSE(f.Run(false));
    EXPECT_EQ(f.image.Device.LastUpdatedBy.trimmed(), QStringLiteral("LUMOR Factory"));
    EXPECT_EQ(f.image.Device.Year, 2024);
}

TEST(Transfer, BadReplyThenGoodOneStillSucceeds) {
    Fixture f;
    // With the twice fault set, a download and then an upload on the same fixture both still
    // report success.
    ASSERT_TRUE(f.line.device.SetFaults(QStringLiteral("twice")));
    EXPECT_TRUE(f.Run(true));
    EXPECT_TRUE(f.Run(false));
}

TEST(Transfer, PortThatDoesNotOpen) {
    Fixture f;
    // Only a port named another can open, so opening fake fails before any progress is announced.
    f.line.openable = {QStringLiteral("another")};
    EXPECT_FALSE(f.Run(true));
    ASSERT_EQ(f.prompts.Log().size(), 1);
    EXPECT_EQ(f.prompts.Log().first().caption, QStringLiteral("Error"));
    EXPECT_EQ(f.prompts.Log().first().text,
              QStringLiteral("Unable to open the requested Comport!"));
    EXPECT_TRUE(f.started.isEmpty());
}

TEST(Transfer, ImageValueBeyondTwoDigitsIsNotSent) {
    Fixture f;
    // 120 needs three digits, so the upload fails and no :WT command is written at all.
    f.image.Days[2].Att1 = 120; // e.g. from a damaged file
    EXPECT_FALSE(f.Run(false));
    EXPECT_FALSE(f.line.Written().contains(":WT"));
}

// A limiter whose table answers pairs out of range (a damaged memory): the
// download names every such field, keeps the values rather than passing them
// off as times they are not, and the file of the download records them as
// read, so loading it names the field instead of taking a changed value.
TEST(Transfer, DownloadNamesTableValuesOutOfRange) {
    Fixture f;
    for (auto [index, pair] : {std::pair{0, "A5"},   // Monday, attenuation 1: 105
                               std::pair{4, "70"},   // Monday, hour 2: 70:00 (280 quarters)
                               std::pair{11, "75"}}) // Tuesday, minute 1: 07:75
        ASSERT_TRUE(f.line.device.SetTablePair(index, pair));
    ASSERT_TRUE(f.Run(true));
    // All three bad fields come in one Warning, and the download itself still counts as a success.
    ASSERT_EQ(f.prompts.Log().size(), 1);
    const lmt::ScriptedPrompts::Asked& box = f.prompts.Log().first();
    EXPECT_EQ(box.kind, lmt::Prompts::Kind::Warning);
    EXPECT_EQ(box.caption, QStringLiteral("Invalid configuration"));
    EXPECT_EQ(box.text, QStringLiteral("The limiter's table holds values out of range:\n"
                                       "Monday time slot 1: attenuation 105 is out of range (0 to "
                                       "20)\n"
                                       "Monday time slot 2: start 70:00 is not a time from 00:00 "
                                       "to 24:00\n"
                                       "Tuesday time slot 1: start 07:75 is not a time from 00:00 "
                                       "to 24:00"));
    EXPECT_EQ(f.image.Days[1].Att1, 105);
    EXPECT_EQ(f.image.Days[1].Start2, 255);                           // not 280 - 256 = 06:00
    EXPECT_EQ(f.image.Days[2].Start1, 255);                           // not 08:15
    EXPECT_EQ(f.image.Days[3], (DaySlots{10, 28, 0, 76, 5, 92, 10})); // the rest as read

    // The file is encoded from the raw table the transfer kept, together with the image.
    const QByteArray file = EncodeDownloadedFile(f.image, f.transfer.Table());
    // Monday's record is the 12 bytes at offset 4 + 12 × 1 = 16, and Tuesday's starts at 28.
    EXPECT_EQ(file.mid(4 + 12 * 1, 12), QByteArray::fromHex("69000700050046000a001700"));
    EXPECT_EQ(file.mid(4 + 12 * 2, 4), QByteArray::fromHex("0000074b"));
    // A copy is decoded so that f.image stays untouched; the error names only the first bad field.
    ConfigImage loaded = f.image;
    QString error;
    EXPECT_FALSE(DecodeConfigFile(file, loaded, testdata::SundayMorning.date(), &error));
    EXPECT_EQ(error,
              QStringLiteral("Monday time slot 1: attenuation 105 is out of range (0 to 20)"));
}
