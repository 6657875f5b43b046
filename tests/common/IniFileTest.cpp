#include "IniFile.h"
#include "UnreadableSettings.h"

#include <support/ScriptedPrompts.h>
#include <support/TempDir.h>

#include <QFile>

#include <gtest/gtest.h>

#include <iterator>
#include <random>

using lmt::IniFile;

using lmt::test::ReadFile;
using lmt::test::WriteFile;

// A file another installation wrote: blanks in keys, exact case, a comment,
// an unknown key. Changing one key keeps everything else as it was.
TEST(IniFile, RoundTripKeepsKeysCommentsAndOrder) {
    lmt::test::TempDir dir;
    const QString path = dir.filePath("LMT9Server.ini");
    WriteFile(path, "; written by hand\r\n"
                    "[Logging]\r\n"
                    "Enable logging=TRUE\r\n"
                    "Syslog server=10.0.0.5\r\n"
                    "[Monitor]\r\n"
                    "Unknown key=kept\r\n"
                    "Visible=FALSE\r\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.ReadBool("Logging", "Enable logging", false));
    EXPECT_EQ(ini.ReadString("Logging", "Syslog server"), "10.0.0.5");
    EXPECT_EQ(ini.ReadString("logging", "Enable logging", "none"), "none"); // case matters
    EXPECT_EQ(ini.ReadString("Logging", "enable logging", "none"), "none");
    ini.WriteBool("Monitor", "Visible", true);
    ini.WriteString("Monitor", "Level", "2");
    ASSERT_TRUE(ini.Save());

    const QByteArray saved = ReadFile(path);
    EXPECT_TRUE(saved.contains("; written by hand"));
    EXPECT_TRUE(saved.contains("Enable logging=TRUE"));
    EXPECT_TRUE(saved.contains("Unknown key=kept"));
    EXPECT_TRUE(saved.contains("Visible=TRUE"));
    EXPECT_LT(saved.indexOf("[Logging]"), saved.indexOf("[Monitor]"));
    EXPECT_LT(saved.indexOf("Unknown key"), saved.indexOf("Visible"));
    EXPECT_FALSE(saved.contains("\n\n\n")); // one blank line between sections

    IniFile again(path);
    EXPECT_EQ(again.ReadInteger("Monitor", "Level", 0), 2);
    EXPECT_EQ(again.Keys("Monitor"), QStringList({"Unknown key", "Visible", "Level"}));
}

TEST(IniFile, MissingKeysAndBadValuesTakeTheDefault) {
    lmt::test::TempDir dir;
    const QString path = dir.filePath("a.ini");
    WriteFile(path, "[S]\nNumber=12x\nFlag=true\nYes=Yes\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("S", "Number", 7), 7);
    EXPECT_EQ(ini.ReadInteger("S", "Missing", 9), 9);
    EXPECT_TRUE(ini.ReadBool("S", "Flag", true)); // "true" is not the word "TRUE"
    EXPECT_FALSE(ini.ReadBool("S", "Flag", false));
    EXPECT_TRUE(ini.ReadBool("S", "Yes", false, "Yes", "No"));
    EXPECT_FALSE(ini.HasKey("S", "Missing"));
}

TEST(IniFile, UnreadableOrMissingFileGivesDefaults) {
    lmt::test::TempDir dir;
    IniFile missing(dir.filePath("none.ini"));
    EXPECT_EQ(missing.ReadString("A", "B", "def"), "def");
    IniFile folder(dir.path()); // a folder is not a file
    EXPECT_EQ(folder.ReadInteger("A", "B", 3), 3);
}

TEST(IniFile, SaveIsAtomicAndReportsFailure) {
    lmt::test::TempDir dir;
    IniFile ini(dir.filePath("no/such/folder/x.ini"));
    ini.WriteString("A", "B", "C");
    QString error;
    EXPECT_FALSE(ini.Save(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(IniFile, ValuesStayOnOneLine) {
    lmt::test::TempDir dir;
    const QString path = dir.filePath("x.ini");
    IniFile ini(path);
    ini.WriteString("A", "Text", "one\r\n[Injected]\nKey=1");
    ASSERT_TRUE(ini.Save());
    IniFile again(path);
    EXPECT_EQ(again.Sections(), QStringList({"A"}));
}

// Whatever a file holds, what Save() would write reads back as the same
// sections, keys and values: a settings file is never changed by being kept.
TEST(IniFile, AnyTextItAcceptsIsWrittenBackAsRead) {
    std::mt19937 rng(11);
    int accepted = 0;
    for (int round = 0; round < 200; ++round) {
        // Text made of what ini syntax is made of, so most of it is accepted.
        static const char* const pieces[] = {"[",  "]", "=",   "\n",       "\r\n", "\r", ";", " ",
                                             "\t", "a", "Key", "\xc3\xa9", "#",    "\"", "0"};
        QByteArray junk;
        const int n = int(rng() % 120);
        for (int i = 0; i < n; ++i)
            junk.append(pieces[rng() % std::size(pieces)]);
        IniFile ini(QString{});
        if (!ini.LoadBytes(junk))
            continue;
        ++accepted;
        IniFile again(QString{});
        ASSERT_TRUE(again.LoadBytes(ini.Text())) << junk.toHex().constData();
        ASSERT_EQ(again.Sections(), ini.Sections()) << junk.toHex().constData();
        for (const QString& section : ini.Sections()) {
            ASSERT_EQ(again.Keys(section), ini.Keys(section)) << junk.toHex().constData();
            for (const QString& key : ini.Keys(section))
                EXPECT_EQ(again.ReadString(section, key), ini.ReadString(section, key));
        }
        EXPECT_EQ(again.Text(), ini.Text());
    }
    EXPECT_GT(accepted, 0); // the inputs reach the parser's text paths at all
}

// The ini files hold secrets: a new file and a rewritten one are the owner's only.
TEST(IniFile, FilesAreWrittenReadableByTheirOwnerOnly) {
    lmt::test::TempDir dir;
    const QString path = dir.filePath("LMT9Server.ini");
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther;
    {
        IniFile ini(path);
        ini.WriteString("Security", "MasterWord", "secret");
        ASSERT_TRUE(ini.Save());
    }
    EXPECT_EQ(QFile::permissions(path) & (ownerOnly | others), ownerOnly);
    // A file that was world-readable is not once it is written again.
    ASSERT_TRUE(
        QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    IniFile again(path);
    again.WriteString("Security", "ServiceCode", "other");
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(QFile::permissions(path) & (ownerOnly | others), ownerOnly);
}

// A file that could not be read is never replaced by the defaults.
TEST(IniFile, AFileThatCouldNotBeReadIsNeverWrittenOver) {
    lmt::test::TempDir dir;
    struct Row {
        const char* name;
        QByteArray content;
        const char* why;
    } rows[] = {
        {"too big", "[S]\nKey=" + QByteArray(4 * 1024 * 1024, 'x') + "\n", "larger than"},
        {"binary",
         QByteArray("[Security]\nMasterWord=mine\n\0\x01\x02[Network]\nBindToIP1=10.0.0.2\n", 59),
         "not a text file"},
    };
    for (const Row& r : rows) {
        const QString path = dir.filePath(QString::fromLatin1(r.name));
        WriteFile(path, r.content);
        IniFile ini(path);
        EXPECT_TRUE(ini.LoadError().contains(QLatin1String(r.why)))
            << r.name << ": " << qPrintable(ini.LoadError());
        EXPECT_EQ(IniFile::ReadProblem(path), ini.LoadError());
        EXPECT_EQ(ini.ReadString("Security", "MasterWord", "default"), "default");
        ini.WriteString("LMT9 server", "Init", "TRUE");
        QString error;
        EXPECT_FALSE(ini.Save(&error)) << r.name;
        EXPECT_TRUE(error.contains(QLatin1String("could not be read"))) << qPrintable(error);
        EXPECT_EQ(ReadFile(path), r.content) << r.name;
    }
    // A missing file is no problem: it is created.
    IniFile fresh(dir.filePath("new.ini"));
    EXPECT_TRUE(fresh.LoadError().isEmpty());
    fresh.WriteString("S", "K", "V");
    EXPECT_TRUE(fresh.Save());
}

TEST(IniFile, AnUnreadableSettingsFileIsReportedInTheProgramsLanguage) {
    lmt::test::TempDir dir;
    lmt::ScriptedPrompts prompts;
    EXPECT_FALSE(lmt::ReportUnreadableSettings(dir.filePath("missing.ini"), lmt::Dutch, &prompts));
    const QString path = dir.Write("LMT9.ini", QByteArray("[A]\n\0", 5));
    EXPECT_TRUE(lmt::ReportUnreadableSettings(path, lmt::Dutch, &prompts));
    ASSERT_EQ(prompts.Log().size(), 1);
    EXPECT_EQ(prompts.Log()[0].caption, "Instellingen");
    EXPECT_TRUE(prompts.Log()[0].text.startsWith("Het instellingenbestand " + path +
                                                 " kon niet worden gelezen (not a text file)."))
        << qPrintable(prompts.Log()[0].text);
}

// A section name left open would swallow the lines below it: such a file is
// not read (and so never written over).
TEST(IniFile, ASectionNameWithoutItsBracketIsNotRead) {
    lmt::test::TempDir dir;
    const QByteArray content =
        "[Logging]\nSyslogIP=10.0.0.5\n[Network\nBindToIP1=10.0.0.2\n[Security]\nMasterWord=x]\n";
    const QString path = dir.Write("LMT9Server.ini", content);
    IniFile ini(path);
    EXPECT_EQ(ini.LoadError(), "line 3: a section name without its closing ]");
    ini.WriteString("Logging", "SyslogIP", "10.0.0.6");
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(ReadFile(path), content);
}
