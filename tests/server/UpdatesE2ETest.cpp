// lmtserver --headless with the update service: the check after the firmware
// version arrives reports through the monitor lines; nothing waits on a box.
#include <support/Process.h>
#include <support/UpdateSiteProcess.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lmt::test::ChildProcess;
using lmt::test::SimProcess;
using lmt::test::UpdateSiteProcess;

// Passes only if the headless server prints both "updates available" lines on its own; no prompt
// has to be answered for either line to appear.
TEST(UpdatesE2E, HeadlessServerReportsUpdatesInItsMonitorLines) {
    // A missing lmtsim fails this test outright, where UploadIntoTheSimulator skips instead.
    ASSERT_TRUE(QFile::exists(lmt::test::ProgramPath("lmtsim"))) << "lmtsim not built";
    UpdateSiteProcess updates;
    // The update site runs in server mode and is started with firmware version 2.1.9.
    ASSERT_TRUE(updates.Start({"--server", "--fwv", "2.1.9"}));
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"lmt9", "--baud", "0"}));
    QTemporaryDir dir;
    QFile ini(dir.filePath("LMT9Server.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The ini marks the program as already set up, binds the network to loopback and points
    // UpdateServer at the local site; BaseUrl is turned into Latin-1 bytes so it can join the byte
    // string.
    ini.write("[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=127.0.0.1\n[Updates]\n"
              "Autoupdate=Enabled\nUpdateServer=" +
              updates.BaseUrl().toLatin1() + "\n");
    ini.close();
    ChildProcess server;
    ASSERT_TRUE(
        server.Start(lmt::test::ProgramPath("lmtserver"),
                     {"--headless", "--port", sim.Pty(), "--config-dir", dir.path(), "--net-port",
                      QString::number(lmt::test::FreeTcpUdpPort()), "--log-level", "1"}));
    // Each wait allows up to 10 s; on failure the server's whole output is printed.
    EXPECT_FALSE(server.WaitForLine("Server updates available!", 10000).isNull())
        << server.AllOutput().toStdString();
    EXPECT_FALSE(server.WaitForLine("Firmware updates available!", 10000).isNull())
        << server.AllOutput().toStdString();
    // The site logs each request it serves; the server's check must carry its version split into
    // 1, 0 and 2 and be answered with status 200.
    EXPECT_FALSE(updates
                     .WaitForLine("/Updates/LMT9/Server/software.php?CheckForUpdates=TRUE"
                                  "&CurrentVersionHigh=1&CurrentVersionLow=0"
                                  "&CurrentVersionBuild=2 200")
                     .isNull());
    EXPECT_TRUE(server.Terminate());
}
