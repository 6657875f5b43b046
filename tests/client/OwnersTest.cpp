// The owner information: the five fields read 5 bytes at a time, read-only
// unless the settings are being adjusted, and written back padded with zeros.

#include "LimiterWrites.h"
#include "WindowRig.h"

#include <features/OwnersDialog.h>

#include <core/OwnerInformation.h>

#include <support/QtPrinters.h>

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::StoredWrite;
using lmt::test::WindowRig;
using lmt::test::WritesOf;

namespace {

// Base address of the owner block: five 30-byte fields, 150 bytes in all, so field i starts at
// kOwner + 30 * i.
constexpr int32_t kOwner = 0x3000;

TEST(OwnerInformation, TextsEndAtZeroOrErasedMemory) {
    QByteArray bytes(150, '\0');
    bytes.replace(0, 6, "Cafe X");
    bytes.replace(30, 30, QByteArray(30, 'A'));   // a full field has no end byte
    bytes.replace(60, 5, QByteArray("1234\xFF")); // erased memory ends it too
    // Field 3 starts with erased bytes, so it decodes empty. Field 4 stays all zeros and decodes
    // empty too.
    bytes.replace(90, 3, QByteArray("\xFF\xFF\xFF"));
    const OwnerFields f = DecodeOwnerInformation(bytes);
    EXPECT_EQ(f[0], QStringLiteral("Cafe X"));
    EXPECT_EQ(f[1], QString(30, QLatin1Char('A')));
    EXPECT_EQ(f[2], QStringLiteral("1234"));
    EXPECT_EQ(f[3], QString());
    EXPECT_EQ(f[4], QString());
}

// Five 30-byte fields in 5-byte writes make 30 writes. The 12-character name fills the first 6
// writes and is padded with 18 zeros.
TEST(OwnerInformation, ANameOfTwelveIsFollowedByEighteenZeros) {
    const OwnerFields fields{QStringLiteral("De Kroon Bar"), {}, {}, {}, QStringLiteral("0123")};
    const auto writes = OwnerInformationWrites(fields);
    ASSERT_EQ(writes.size(), 30u);
    QByteArray name;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(writes[size_t(i)].address, kOwner + 5 * i);
        EXPECT_EQ(writes[size_t(i)].bytes.size(), 5);
        name += writes[size_t(i)].bytes;
    }
    EXPECT_EQ(name, QByteArray("De Kroon Bar") + QByteArray(18, '\0'));
    // Field 4 begins 120 bytes in, and write 24 starts at 24 * 5 = 120, which is 0x3000 + 0x78.
    // Its "0123" gets one zero of padding.
    EXPECT_EQ(writes[24].address, 0x3078);
    EXPECT_EQ(writes[24].bytes, QByteArray("0123\0", 5));
}

// Fills the fake limiter's memory with five known fields, each padded with zeros to 30 bytes.
// Stores an installer identity in the settings before any test opens the dialog.
struct OwnersRig : WindowRig {
    FakeLimiter limiter{server};
    QWidget opener; // the settings dialog
    OwnersRig() {
        const char* fields[5] = {"Cafe De Gouden Leeuw", "Oudegracht 101", "3511 AG", "Utrecht",
                                 "030-2311111"};
        for (int i = 0; i < 5; ++i) {
            const QByteArray text(fields[i]);
            for (int j = 0; j < 30; ++j)
                limiter.area1[kOwner + 30 * i + j] = j < text.size() ? uint8_t(text[j]) : 0;
        }
        // "Utrecht" ends with a zero at byte 7, so this 0xFF at byte 10 lies past the text's end
        // and must not show in the field.
        limiter.area1[kOwner + 30 * 3 + 10] = 0xFF; // erased after "Utrecht"
        settings.StoreInstaller([] {
            client::InstallerIdentity who;
            who.company = QStringLiteral("Soundcheck");
            return who;
        }());
    }
    OwnersDialog& dialog() { return main->Owners(); }
    QLineEdit* edit(const char* name) { return Find<QLineEdit>(&dialog(), name); }
    // Connects, waits for the limiter and for quiet, then opens the dialog. Returns false if any
    // step fails or if Read() is not true within 3 s of memory answers.
    bool Open(bool editable) {
        if (!ConnectFromMenu() || !LimiterAppears() || !Settle())
            return false;
        // Cleared so that the tests' read count covers only the messages the dialog sends.
        limiter.received.clear();
        // Shown so a test can check that the dialog disables its opener while open and enables it
        // again afterwards.
        opener.show();
        dialog().OwnerInfoClick(&opener, editable);
        return WaitForSignal(core.get(), &ClientCore::MemoryAnswerArrived, 3000,
                             [this] { return dialog().Read(); });
    }
    std::vector<StoredWrite> Writes() {
        // Settles first so that messages still queued reach the fake limiter before its writes are
        // collected.
        Settle();
        return WritesOf(limiter.received);
    }
};

TEST(OwnersDialog, ViewModeShowsTheFieldsReadOnlyAndClosingWritesNothing) {
    OwnersRig rig;
    ASSERT_TRUE(rig.Open(false));
    EXPECT_FALSE(rig.opener.isEnabled());
    EXPECT_EQ(rig.dialog().windowTitle(), QStringLiteral("Owner information"));
    EXPECT_EQ(rig.edit("CompanyName")->text(), QStringLiteral("Cafe De Gouden Leeuw"));
    EXPECT_EQ(rig.edit("CompanyPlace")->text(), QStringLiteral("Utrecht"));
    EXPECT_EQ(rig.edit("CompanyTel")->text(), QStringLiteral("030-2311111"));
    EXPECT_TRUE(rig.edit("CompanyName")->isReadOnly());
    EXPECT_EQ(rig.edit("CompanyName")->maxLength(), 30);
    // Counts messages whose command is 0x88 and whose Data[2] is 5. The 150 bytes in 5-byte pieces
    // need 30 of them.
    int reads = 0;
    for (const LimiterMessage& m : rig.limiter.received)
        reads += m.Command() == 0x88 && m.Data[2] == 5;
    EXPECT_EQ(reads, 30);
    // setText goes past read-only, so this checks that view mode ignores the edit's text on
    // closing.
    rig.edit("CompanyName")->setText(QStringLiteral("Typed anyway"));
    rig.Find<QPushButton>(&rig.dialog(), "Back")->click();
    EXPECT_FALSE(rig.dialog().isVisible());
    EXPECT_TRUE(rig.opener.isEnabled());
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    EXPECT_TRUE(rig.Writes().empty());
}

TEST(OwnersDialog, AdjustModeWritesTheChangedFieldsAndRecordsTheChange) {
    OwnersRig rig;
    ASSERT_TRUE(rig.Open(true));
    EXPECT_FALSE(rig.edit("CompanyName")->isReadOnly());
    rig.edit("CompanyName")->setText(QStringLiteral("De Kroon Bar"));
    rig.prompts.Script(Prompts::Yes);
    rig.dialog().close();
    // Waits up to 3 s on the upload history's LoadingChanged signal, until the dialog has hidden
    // itself after the Yes answer.
    ASSERT_TRUE(WaitForSignal(&rig.main->Context().history, &UploadHistory::LoadingChanged, 3000,
                              [&] { return !rig.dialog().isVisible(); }));
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Settings changed!"));
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Upload new settings?"));
    EXPECT_TRUE(rig.opener.isEnabled());

    const auto writes = rig.Writes();
    // One write to address 3 comes first, then the 30 owner writes, then 26 writes from 0x2002 on,
    // then one write to address 3: 58 in all.
    ASSERT_EQ(writes.size(), 1u + 30u + 26u + 1u);
    EXPECT_EQ(writes.front(), (StoredWrite{1, 3, QByteArray(1, 64)}));
    QByteArray name;
    for (size_t i = 1; i <= 6; ++i)
        name += writes[i].bytes;
    EXPECT_EQ(name, QByteArray("De Kroon Bar") + QByteArray(18, '\0'));
    EXPECT_EQ(writes[31].address, 0x2002); // the history entry, system settings
    EXPECT_EQ(writes[33], (StoredWrite{1, 0x2002 + 8, QByteArray(1, 1)}));
    EXPECT_EQ(writes.back(), (StoredWrite{1, 3, QByteArray(1, 74)}));
    for (const LimiterMessage& m : rig.limiter.received)
        EXPECT_NE(m.Command(), 0x81); // no re-init for the owner
}

TEST(OwnersDialog, AdjustModeUnchangedWritesNothing) {
    OwnersRig rig;
    ASSERT_TRUE(rig.Open(true));
    rig.dialog().close();
    EXPECT_TRUE(rig.prompts.Log().isEmpty());
    EXPECT_TRUE(rig.Writes().empty());
}

TEST(OwnersDialog, ASilentLimiterIsAskedAboutAndNeverWaitedForForever) {
    OwnersRig rig;
    ASSERT_TRUE(rig.ConnectFromMenu() && rig.LimiterAppears() && rig.Settle());
    // A silent limiter never answers the reads, so the dialog stays on its reading label until the
    // watchdog fires.
    rig.limiter.silent = true;
    rig.opener.show();
    rig.dialog().OwnerInfoClick(&rig.opener, true);
    EXPECT_TRUE(rig.Find<QLabel>(&rig.dialog(), "Readingdata")->isVisible());
    // The no-data watchdog asks; "No" gives up and closes without writing.
    rig.prompts.Script(Prompts::No);
    // Expires the watchdog at once instead of waiting out its time.
    rig.core->Watchdog().Expire();
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Do you want to wait?"));
    EXPECT_FALSE(rig.dialog().isVisible());
    EXPECT_TRUE(rig.opener.isEnabled());
    EXPECT_TRUE(rig.Writes().empty());
}

TEST(OwnersDialog, ClosingWhileReadingAsksFirst) {
    OwnersRig rig;
    ASSERT_TRUE(rig.ConnectFromMenu() && rig.LimiterAppears() && rig.Settle());
    rig.limiter.silent = true;
    // Opened with no opener. Closing must still be asked about while the silent limiter keeps the
    // read going.
    rig.dialog().OwnerInfoClick(nullptr, true);
    rig.prompts.Script(Prompts::No);
    // The first close is answered No, so the dialog stays open. The second close, answered Yes,
    // aborts the read and closes the dialog.
    rig.dialog().close();
    EXPECT_TRUE(rig.dialog().isVisible());
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Downloading in progress"));
    EXPECT_EQ(rig.prompts.Log()[0].text, QStringLiteral("Abort transmission?"));
    rig.prompts.Script(Prompts::Yes);
    rig.dialog().close();
    EXPECT_FALSE(rig.dialog().isVisible());
    EXPECT_TRUE(rig.main->isEnabled());
}

} // namespace
