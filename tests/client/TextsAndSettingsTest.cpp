// Texts the client composes, the language tables, LMT9.ini and the hidden keys.

#include <core/ClientSettings.h>
#include <core/ClientTexts.h>
#include <core/DeviceInfo.h>
#include <core/HiddenKeys.h>

#include <IniFile.h>

#include <support/QtPrinters.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;

namespace {

// TimeUsedText takes a count of half hours and a language index. Its units build on that count: 2
// make an hour, 48 a day, 1461 a month (30.4375 days) and 17532 a year (12 such months). Zero
// alone prints "0:00", and every other text ends in a blank.
TEST(TimeUsed, HalfHoursBecomeUnits) {
    const std::pair<uint32_t, const char*> rows[] = {
        {0, "0:00"},
        {1, "30 m "},
        {2, "1 h "},
        {3, "1 h 30 m "},
        {48, "1 d 0 h "},
        {17532, "1 y 0 m 0 d 0 h "},
        {17581, "1 y 0 m 1 d 0 h 30 m "},
        {1461 + 5, "1 m 0 d 2 h 30 m "},
    };
    // Worked rows: 17581 is 17532 + 49, a year plus 49 half hours, so 1 day and 30 minutes, with
    // the empty months and hours still printed. 1466 is a month plus 5 half hours, which gives 2 h
    // 30 m.
    for (auto [h, text] : rows)
        EXPECT_EQ(TimeUsedText(h, 0), QString::fromLatin1(text)) << h;
    // Language 3 changes only the unit letters; the arithmetic stays the same.
    EXPECT_EQ(TimeUsedText(17581, 3), QStringLiteral("1 J 0 M 1 T 0 S 30 M "));
}

// FirmwareText adds the fourth number as " spc N" only when it is not zero.
TEST(Firmware, TextAndComparison) {
    EXPECT_EQ(FirmwareText({2, 1, 7, 0}), QStringLiteral("V2.1 bld 7"));
    EXPECT_EQ(FirmwareText({2, 1, 7, 3}), QStringLiteral("V2.1 bld 7 spc 3"));
    // FirmwareNewer(a, b) holds when a is later than b. The first number decides, then the second,
    // then the build, so 2.1 build 9 is newer than 2.1 build 7 but not newer than 2.2 build 0.
    EXPECT_TRUE(FirmwareNewer({2, 1, 9, 0}, {2, 1, 7, 0}));
    EXPECT_FALSE(FirmwareNewer({2, 1, 9, 0}, {2, 2, 0, 0}));
    EXPECT_TRUE(FirmwareNewer({3, 0, 0, 0}, {2, 9, 9, 0}));
    // The fourth number takes no part in the comparison: build 7 spc 5 is not newer than build 7
    // spc 0.
    EXPECT_FALSE(FirmwareNewer({2, 1, 7, 5}, {2, 1, 7, 0}));
}

TEST(Graduation, DateOrDisabled) {
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // The arguments are year, month and day, with the year counted from 2000, so 25 prints 2025
    // and 6 prints 2006.
    EXPECT_EQ(GraduationText(25, 6, 30, english, 0), QStringLiteral("30 June 2025"));
    EXPECT_EQ(GraduationText(6, 1, 26, english, 0), QStringLiteral("26 January 2006"));
    // A year of 255 alone means disabled, whatever month and day follow, and that text follows the
    // language index, 2 here.
    EXPECT_EQ(GraduationText(255, 255, 255, english, 0), QStringLiteral("Graduation disabled"));
    EXPECT_EQ(GraduationText(255, 1, 1, english, 2), QStringLiteral("Étalonnage désactivé"));
}

// Every pair of the four languages is tried for each entry, a language to itself included.
TEST(StatusBarList, EveryEntrySwitchesToItsOwnTextInEveryLanguage) {
    // A text of one entry equal to another entry's text in the previous
    // language would be translated twice; the list must be free of that.
    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
            for (const auto* entry : txt::StatusBarList)
                EXPECT_EQ(txt::TranslateStatusPanel(txt::Text(*entry, from), from, to),
                          txt::Text(*entry, to))
                    << (*entry)[0] << " " << from << "->" << to;
}

// A text that is not in the list but is in the tables still translates. An empty string and a text
// found in no table come back unchanged.
TEST(StatusBarList, OtherTextsStay) {
    EXPECT_EQ(txt::TranslateStatusPanel(QStringLiteral("Not connected"), 0, 2),
              QStringLiteral("Non connecté"));
    EXPECT_EQ(txt::TranslateStatusPanel(QString(), 0, 2), QString());
    EXPECT_EQ(txt::TranslateStatusPanel(QStringLiteral("TX: 1; RX: 2"), 0, 2),
              QStringLiteral("TX: 1; RX: 2"));
}

// These pin exact spellings in languages 1 to 3, so any edit of a table entry shows up here.
TEST(TellingEntries, AreExact) {
    EXPECT_EQ(txt::Text(txt::DataflowInterrupted, 3), QStringLiteral("Datenfluß unterbrach"));
    EXPECT_EQ(txt::Text(txt::On, 2), QStringLiteral("Mise en route"));
    EXPECT_EQ(txt::Text(txt::Dutch, 3), QStringLiteral("Niederländisch"));
    EXPECT_EQ(txt::Text(txt::ReadingData, 2), QStringLiteral("Données de lecture..."));
    EXPECT_EQ(txt::Text(txt::NotConnected, 1), QStringLiteral("Geen verbinding"));
}

class Settings : public ::testing::Test {
protected:
    // Each test gets a fresh temporary directory, deleted with the fixture, so it starts without
    // LMT9.ini.
    QTemporaryDir dir;
    QString Path() const { return dir.filePath(QStringLiteral("LMT9.ini")); }
};

// StartUp returns a language index. On a first start a Dutch or French locale picks that language
// and any other locale, German included, picks English; that name is written with the initial
// keys.
TEST_F(Settings, FirstStartWritesTheInitialKeysAndTheLocalesLanguage) {
    const std::pair<QLocale::Language, const char*> rows[] = {{QLocale::Dutch, "Dutch"},
                                                              {QLocale::French, "French"},
                                                              {QLocale::German, "English"},
                                                              {QLocale::Japanese, "English"}};
    for (auto [language, name] : rows) {
        // Removing the file makes each row a first start again.
        QFile::remove(Path());
        ClientSettings settings(Path());
        const int index = settings.StartUp(QLocale(language));
        IniFile ini(Path());
        EXPECT_EQ(ini.ReadString("LMT9", "Init"), QStringLiteral("TRUE"));
        EXPECT_EQ(ini.ReadString("Program", "Language"), QString::fromLatin1(name));
        EXPECT_EQ(ini.ReadString("Updates", "Autoupdate"), QStringLiteral("Disabled"));
        EXPECT_EQ(ini.ReadString("Connection", "IPAddress"), QStringLiteral("localhost"));
        EXPECT_EQ(ClientSettings::LanguageName(index), QString::fromLatin1(name));
    }
}

// Once Init is set, the name in the file decides and the locale is not consulted. "German" gives
// 3, while "german" matches no name and gives 0, not the Dutch locale's 1.
TEST_F(Settings, StoredLanguageWinsAndGermanIsReachedThroughTheFile) {
    IniFile ini(Path());
    ini.WriteString("LMT9", "Init", "TRUE");
    ini.WriteString("Program", "Language", "German");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ClientSettings(Path()).StartUp(QLocale(QLocale::Dutch)), 3);
    ini.WriteString("Program", "Language", "german");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ClientSettings(Path()).StartUp(QLocale(QLocale::Dutch)), 0);
}

// A file the client cannot read keeps its codes, addresses and all: nothing
// is written over it.
TEST_F(Settings, AnUnreadableFileIsLeftAsItWas) {
    // The explicit length keeps the NUL byte and the byte after it inside the content. A file
    // holding them cannot be read, so StartUp falls back to the French locale's index 2.
    const QByteArray content("[LMT9]\nInit=TRUE\n[Security]\nServiceCode=OurOwnCodeAb\n\0\x7f", 55);
    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ClientSettings settings(Path());
    EXPECT_EQ(settings.StartUp(QLocale(QLocale::French)), 2);
    settings.WriteLanguage(1);
    settings.StoreConnection(false, QStringLiteral("10.0.0.9"), true);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
}

TEST_F(Settings, CommunicationsDialogKeys) {
    ClientSettings settings(Path());
    IniFile seed(Path());
    seed.WriteString("Connection", "Encryption", "Yes");
    ASSERT_TRUE(seed.Save());
    // With a first argument of true the address goes to RemoteIPAddress and IPAddress keeps
    // localhost. Encryption, seeded as Yes, is stored as No. The settings object was built before
    // the seed was saved, so it works on the file as it stands at the call.
    settings.StoreConnection(true, QStringLiteral("192.168.1.10"), true);
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("Connection", "IPAddress"), QStringLiteral("localhost"));
    EXPECT_EQ(ini.ReadString("Connection", "RemoteIPAddress"), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(ini.ReadString("Connection", "Encryption"), QStringLiteral("No"));
    // With a first argument of false the address becomes IPAddress and the RemoteIPAddress key is
    // removed.
    settings.StoreConnection(false, QStringLiteral("..."), false);
    EXPECT_EQ(settings.IPAddress(), QStringLiteral("..."));
    EXPECT_FALSE(IniFile(Path()).HasKey("Connection", "RemoteIPAddress"));
}

// The codes are read from the file at each call. Without a stored value they are the built-in
// 12-character service code and 13-character reset code.
TEST_F(Settings, CodesAreSettingsWithBuiltInDefaults) {
    ClientSettings settings(Path());
    EXPECT_EQ(settings.ServiceCode().size(), 12);
    EXPECT_EQ(settings.ResetCode().size(), 13);
    IniFile ini(Path());
    ini.WriteString("Security", "ServiceCode", "AbcdefghijkL");
    ini.WriteString("Security", "ResetCode", "0123456789abc");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(settings.ServiceCode(), QStringLiteral("AbcdefghijkL"));
    EXPECT_EQ(settings.ResetCode(), QStringLiteral("0123456789abc"));
    // A service code of the wrong length is refused. So is a reset code of the right length in
    // upper case, though the lower-case one above was accepted. Both fall back to the defaults.
    ini.WriteString("Security", "ServiceCode", "short");
    ini.WriteString("Security", "ResetCode", "0123456789ABC");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(settings.ServiceCode(), QString::fromLatin1(ClientSettings::DefaultServiceCode));
    EXPECT_EQ(settings.ResetCode(), QString::fromLatin1(ClientSettings::DefaultResetCode));
}

TEST(HiddenKeys, SequencesNeedADeviceAndRestartOnAMismatch) {
    // With a limiter the first sequence opens the service dialog, and with a display it sets the
    // display service flag. The second sequence shows the reset menu only with a limiter.
    HiddenKeys keys(QStringLiteral("aabAbcdefghi"), QStringLiteral("0123456789abc"));
    // Feeds every character with the same device flags and returns only the last key's result, so
    // a sequence counts only if it completes on the final character.
    auto type = [&](const QString& text, bool limiter, bool display) {
        HiddenKeys::Result last = HiddenKeys::Result::None;
        for (QChar c : text)
            last = keys.Feed(c, limiter, display);
        return last;
    };
    // Without a device nothing advances.
    EXPECT_EQ(type("aabAbcdefghi", false, false), HiddenKeys::Result::None);
    // A breaking key is tried again as the first character: "ab" breaks
    // after "a", and the following "aab..." completes.
    EXPECT_EQ(type("abaabAbcdefghi", true, false), HiddenKeys::Result::ServiceDialog);
    // No back-tracking beyond that: the third 'a' of "aaab" restarts at "a".
    EXPECT_EQ(type("aaabAbcdefghi", true, false), HiddenKeys::Result::None);
    // A completed sequence restarts with the next key.
    EXPECT_EQ(type("aabAbcdefghi", false, true), HiddenKeys::Result::DisplayServiceFlag);
    EXPECT_EQ(type("aabAbcdefghI", true, false), HiddenKeys::Result::None);  // case counts
    EXPECT_EQ(type("0123456789abc", false, true), HiddenKeys::Result::None); // limiter only
    EXPECT_EQ(type("0123456789abc", true, false), HiddenKeys::Result::ShowResetMenu);
}

} // namespace
