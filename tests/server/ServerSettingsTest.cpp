#include <core/ServerSettings.h>

#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lmt::server::ServerSettings;

TEST(ServerSettings, FirstStartWritesExactlyTheDefaults) {
    QTemporaryDir dir;
    ServerSettings settings(dir.path());
    ASSERT_TRUE(settings.ApplyFirstStartDefaults());
    lmt::IniFile ini(settings.Path());
    EXPECT_EQ(ini.Sections(),
              QStringList({"LMT9 server", "Show Windows", "Updates", "Logging", "Network"}));
    int keys = 0;
    for (const QString& s : ini.Sections())
        keys += int(ini.Keys(s).size());
    EXPECT_EQ(keys, 7);
    EXPECT_EQ(ini.ReadString("LMT9 server", "Init"), "TRUE");
    EXPECT_EQ(ini.ReadString("Logging", "Enable logging"), "Disabled");
    EXPECT_EQ(settings.BindAddresses(), QStringList({"127.0.0.1"}));
    EXPECT_EQ(settings.MasterWord(), QString(ServerSettings::DefaultMasterWord));
    EXPECT_EQ(QString(ServerSettings::DefaultMasterWord).size(), 11);
}

TEST(ServerSettings, ReadsBindingsWithGapsAndTheMasterWordSetting) {
    QTemporaryDir dir;
    QFile f(dir.filePath("LMT9Server.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=127.0.0.1\nBindToIP3=10.1.2.3\n"
            "BindToIP4=---\n[Security]\nMasterWord=Other-Word!\n[Logging]\nSyslogPort=5514\n");
    f.close();
    ServerSettings settings(dir.path());
    ASSERT_TRUE(settings.ApplyFirstStartDefaults()); // Init is TRUE: nothing overwritten
    EXPECT_EQ(settings.BindAddresses(), QStringList({"127.0.0.1", "10.1.2.3"}));
    EXPECT_EQ(settings.MasterWord(), "Other-Word!");
    EXPECT_EQ(settings.SyslogPort(), 5514);

    ASSERT_TRUE(settings.SetBindAddresses({"10.9.9.9"}));
    EXPECT_EQ(settings.BindAddresses(), QStringList({"10.9.9.9"}));
    ASSERT_TRUE(settings.SetDefaultComport("/dev/ttyUSB0"));
    EXPECT_EQ(settings.DefaultComport(), "/dev/ttyUSB0");
    EXPECT_EQ(settings.MasterWord(), "Other-Word!"); // other keys kept
}
