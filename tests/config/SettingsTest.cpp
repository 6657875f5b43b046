/*
 * Checks Settings against real files in temporary directories: how the start-up language is found
 * and written on first start, that a file it cannot read is left untouched, that a stored language
 * name takes precedence, and the port and operator defaults. It also checks how DescribeDevice
 * turns the date and status of a DeviceInfo into texts and a height, and how bypass periods
 * outside the date pickers' range are reset.
 */
#include <core/DeviceInfoView.h>
#include <core/Settings.h>

#include <IniFile.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lmt::config;

TEST(Settings, FirstStartDerivesTheLanguage) {
    struct Case {
        QLocale::Language locale;
        int index;
        const char* written;
    } cases[] = {{QLocale::Dutch, 1, "Dutch"},
                 {QLocale::French, 2, "French"},
                 {QLocale::German, 0, "English"}, // only Dutch and French are recognised
                 {QLocale::Japanese, 0, "English"}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const Settings settings(Settings::PathIn(dir.path()));
        // With no file yet the locale picks the index, and the file is created with Init set and
        // the matching language name: Dutch gives 1, French 2, any other locale 0 and English.
        EXPECT_EQ(settings.StartUpLanguage(QLocale(c.locale)), c.index);
        lmt::IniFile ini(settings.Path());
        EXPECT_EQ(ini.ReadString("LMT", "Init"), QStringLiteral("TRUE"));
        EXPECT_EQ(ini.ReadString("Program", "Language"), QString::fromLatin1(c.written));
    }
}

// A file the tool cannot read keeps its operator name and port: nothing is
// written over it.
TEST(Settings, AnUnreadableFileIsLeftAsItWas) {
    QTemporaryDir dir;
    const Settings settings(Settings::PathIn(dir.path()));
    // The explicit length 49 keeps the trailing NUL and \x01 bytes in the content: 47 text
    // characters plus those 2.
    const QByteArray content("[LMT]\nInit=TRUE\n[Program]\nOperatorName=J. Smit\n\0\x01", 49);
    QFile file(settings.Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // The language still comes from the locale, Dutch giving 1, although the file cannot be used.
    EXPECT_EQ(settings.StartUpLanguage(QLocale(QLocale::Dutch)), 1);
    settings.WritePort(QStringLiteral("ttyUSB1"));
    settings.WriteOperatorName(QStringLiteral("Other"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The byte-for-byte compare shows that neither write changed the file.
    EXPECT_EQ(file.readAll(), content);
}

TEST(Settings, StoredLanguageWins) {
    struct Case {
        const char* stored;
        int index;
    } cases[] = {{"German", 3}, {"Dutch", 1}, {"English", 0}, {"Klingon", 0}, {"dutch", 0}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = Settings::PathIn(dir.path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[LMT]\nInit=TRUE\n[Program]\nLanguage=") + c.stored + "\n");
        f.close();
        // The stored name is matched exactly, so "dutch" and an unknown name give 0, and the file
        // keeps the stored value instead of being rewritten.
        EXPECT_EQ(Settings(path).StartUpLanguage(QLocale(QLocale::Dutch)), c.index) << c.stored;
        EXPECT_EQ(lmt::IniFile(path).ReadString("Program", "Language"),
                  QString::fromLatin1(c.stored));
    }
}

TEST(Settings, PortAndOperator) {
    QTemporaryDir dir;
    const Settings settings(Settings::PathIn(dir.path()));
    // Without stored values the port falls back to COM1 and the operator name is empty.
    EXPECT_EQ(settings.Port(), QStringLiteral("COM1"));
    EXPECT_EQ(settings.OperatorName(), QString());
    settings.WritePort(QStringLiteral("ttyUSB0"));
    settings.WriteOperatorName(QStringLiteral("Jan de Vries"));
    EXPECT_EQ(settings.Port(), QStringLiteral("ttyUSB0"));
    EXPECT_EQ(settings.OperatorName(), QStringLiteral("Jan de Vries"));
}

TEST(DeviceInfoView, DateAndStatus) {
    const lmt::ProgramLanguage english;
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    struct Case {
        DeviceInfo info;
        const char* date;
        const char* status;
        int height;
    } cases[] = {
        {{"x", 2005, 7, 5, 0}, "Tuesday 5 July 2005", "Limiter OK", 124},
        {{"x", 2005, 7, 5, 3}, "Tuesday 5 July 2005", "Errorcode: 3", 124},
        {{"x", 2005, 7, 5, 255}, "Tuesday 5 July 2005", "", 105},
        {{"x", 2005, 2, 30, 255}, "Invalid configuration", "", 105},
        {{"x", 2100, 1, 1, 255}, "Invalid configuration", "", 105},
        {{"x", 1900, 1, 1, 255}, "Invalid configuration", "", 105},
    };
    for (const Case& c : cases) {
        // Status 255 means no status: the line is hidden and the height drops from 124 to 105; 0
        // reads as OK and any other value as an error code. A day that does not exist, or a year
        // of 1900 or 2100, gives the invalid text.
        const DeviceInfoView v = DescribeDevice(c.info, english, locale);
        EXPECT_EQ(v.Date, QString::fromLatin1(c.date));
        EXPECT_EQ(v.Status, QString::fromLatin1(c.status));
        EXPECT_EQ(v.StatusVisible, c.height == 124);
        EXPECT_EQ(v.Height, c.height);
    }
}

TEST(DeviceInfoView, BypassOutsideThePickersIsReset) {
    ConfigImage image;
    ResetToDefaults(image, QDate(2025, 1, 1), QString());
    image.Bypass[0] = {QDate(1999, 5, 1), QDate(2005, 1, 1), true};
    image.Bypass[1] = {QDate(2004, 12, 1), QDate(2093, 12, 31), true};
    image.Bypass[2] = {QDate(2010, 1, 1), QDate(2094, 1, 1), true};
    // A period whose start or end lies outside the pickers' range becomes a disabled one-day
    // period at the earliest allowed day; the second period, which sits exactly on both limits, is
    // kept.
    ResetBypassOutsidePickerRange(image);
    EXPECT_EQ(image.Bypass[0], (BypassPeriod{QDate(2004, 12, 1), QDate(2004, 12, 2), false}));
    EXPECT_EQ(image.Bypass[1], (BypassPeriod{QDate(2004, 12, 1), QDate(2093, 12, 31), true}));
    EXPECT_EQ(image.Bypass[2], (BypassPeriod{QDate(2004, 12, 1), QDate(2004, 12, 2), false}));
}
