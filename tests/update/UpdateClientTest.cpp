// The update service's one client: the base address, the profile of each
// program, downloads that only replace a file when they are whole, their
// deadline and their Cancel, against lmtsim updates and a peer whose replies
// are wrong on purpose.
#include <core/UpdateClient.h>
#include <core/UpdateReplies.h>

#include <support/HostileHttpPeer.h>
#include <support/TempDir.h>
#include <support/UpdateSiteProcess.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lmt::update;
using lmt::test::HostileHttpPeer;
using lmt::test::TempDir;

namespace {

// A Server-kind profile whose base address is always the given one; the lambda holds its own copy
// of base.
UpdateProfile ProfileFor(const QString& base) {
    return UpdateProfile::Server([base] { return base; });
}

// The request's result, waited for at most 20 s.
UpdateResult FetchNow(UpdateClient& client, Request which, const QString& path) {
    // This error survives only when the callback has not run before the timer quits the loop.
    UpdateResult result;
    result.error = QStringLiteral("no result within 20 s");
    QEventLoop loop;
    // The loop is the timer's context, so a timeout after this function returns calls nothing.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    client.Fetch(which, path, [&](const UpdateResult& r) {
        result = r;
        loop.quit();
    });
    loop.exec();
    return result;
}

// Takes a signal already caught before waiting; an empty result means no DownloadFinished came
// within 20 s.
UpdateResult DownloadEnd(QSignalSpy& finished) {
    if (finished.isEmpty() && !finished.wait(20000))
        return {};
    // The signal's first argument carries the UpdateResult as a QVariant.
    return finished.takeFirst().at(0).value<UpdateResult>();
}

// Hidden files are listed too, so the checks also see a leftover temporary file whose name starts
// with a dot.
QStringList Files(const TempDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// Each profile kind words the same unusable-address failure its own way: Server only as a monitor
// line with no box, Client as a Dutch box read from its ini file, Config as a box with the reason
// alone.
TEST(UpdateClient, EachProgramsFailureComesBackAsItsReaction) {
    // An address nobody can use: the program's own words, no request made.
    UpdateClient server(ProfileFor(QStringLiteral("ftp://example")));
    const UpdateResult s = FetchNow(server, Request::ServerCheck, ServerCheckPath());
    EXPECT_EQ(s.outcome, UpdateResult::Outcome::Failed);
    EXPECT_EQ(s.failure.monitorLine, QString("Unable to check for updates: the update server "
                                             "address is not usable: ftp://example"));
    EXPECT_TRUE(s.failure.boxText.isEmpty());

    TempDir dir;
    // The Client profile reads its address from the UpdateServer key under [Internet] in this ini
    // file.
    dir.Write("LMT9.ini", "[Internet]\nUpdateServer=gopher://x\n");
    UpdateClient client(UpdateProfile::Client(dir.filePath("LMT9.ini"), lmt::Dutch));
    const UpdateResult c = FetchNow(client, Request::ClientCheck, ClientCheckPath({}));
    EXPECT_EQ(c.failure.boxCaption, QString("Mislukt"));
    EXPECT_EQ(c.failure.boxText,
              QString("Kan de informatie niet van internet ophalen\rMelding: "
                      "het adres van de updateserver is onbruikbaar: gopher://x"));

    UpdateClient config(UpdateProfile::Config([] { return QStringLiteral("ftp://y"); }));
    const UpdateResult g = FetchNow(config, Request::ConfigCheck, ConfigCheckPath(false));
    EXPECT_EQ(g.failure.boxCaption, QString("Error"));
    EXPECT_EQ(g.failure.boxText, QString("The update server address is not usable: ftp://y"));
}

TEST(UpdateClient, TextRepliesAndDownloadsFromTheUpdateSite) {
    // site holds what lmtsim serves from its folder; saved is where the downloads land.
    TempDir site, saved;
    QDir(site.path()).mkpath("LMT9/Server");
    site.Write("LMT9/Server/install.zip", QByteArray(300000, 'z'));
    lmt::test::UpdateSiteProcess updates;
    // With --server the site's server check answers with the server update marker, as the
    // expectation below confirms.
    ASSERT_TRUE(updates.Start({"--server", "--dir", site.path()}));
    UpdateClient client(ProfileFor(updates.BaseUrl()));
    const UpdateResult check = FetchNow(client, Request::ServerCheck, ServerCheckPath());
    ASSERT_TRUE(check.Ok()) << check.error.toStdString();
    EXPECT_EQ(ReplyLines(check.body), QStringList{ServerUpdateMarker});

    // An older file already sits at the target, so the download must replace it whole.
    const QString path = saved.Write("Install.zip", "older");
    QSignalSpy connected(&client, &UpdateClient::DownloadConnected);
    QSignalSpy finished(&client, &UpdateClient::DownloadFinished);
    ASSERT_TRUE(client.Download(Request::ServerInstaller, ServerInstallerPath(), path));
    // A second download while the first still runs is refused.
    EXPECT_FALSE(client.Download(Request::ServerInstaller, ServerInstallerPath(), path));
    const UpdateResult done = DownloadEnd(finished);
    EXPECT_TRUE(done.Ok()) << done.error.toStdString();
    EXPECT_EQ(done.path, path);
    // Connected comes exactly once for the one download.
    EXPECT_EQ(connected.size(), 1);
    EXPECT_EQ(saved.Read("Install.zip"), QByteArray(300000, 'z'));
    // Only the final name remains: no temporary file is left beside it.
    EXPECT_EQ(Files(saved), QStringList{"Install.zip"});
}

// The caller's check refuses the complete file: the older one stays.
TEST(UpdateClient, RefusedDownloadKeepsTheOlderFile) {
    HostileHttpPeer peer;
    // Twelve bytes, complete by their Content-Length, so only the caller's check can reject them.
    peer.Serve(HostileHttpPeer::Plain("not firmware", "Content-Length: 12\r\n"));
    UpdateClient client(ProfileFor(peer.BaseUrl()));
    TempDir saved;
    const QString path = saved.Write("LMT9.SSF", "older firmware");
    QString looked;
    QSignalSpy finished(&client, &UpdateClient::DownloadFinished);
    // The check reads the complete downloaded file before it takes the target's name; a non-empty
    // reason refuses it and comes back as the result's error.
    ASSERT_TRUE(client.Download(Request::FirmwareFile, FirmwareFilePath(), path,
                                [&](const QString& downloaded) {
                                    looked = QString::fromLatin1(lmt::test::ReadFile(downloaded));
                                    return QStringLiteral("no firmware");
                                }));
    const UpdateResult r = DownloadEnd(finished);
    EXPECT_EQ(r.outcome, UpdateResult::Outcome::Refused);
    EXPECT_EQ(r.error, QString("no firmware"));
    EXPECT_EQ(looked, QString("not firmware"));
    // A refused download leaves the older file and no copy of the new one.
    EXPECT_EQ(saved.Read("LMT9.SSF"), QByteArray("older firmware"));
    EXPECT_EQ(Files(saved), QStringList{"LMT9.SSF"});
}

// One byte every 20 ms never stalls, but the download must be over within
// the time its limit takes at the minimum rate.
TEST(UpdateClient, SlowDripIsGivenUpAtTheDeadline) {
    HostileHttpPeer peer;
    HostileHttpPeer::Reply drip = HostileHttpPeer::Plain(QByteArray(100000, 'd'));
    // One byte each 20 ms is 50 bytes a second, far below the 2000 minimum, yet every gap stays
    // under the 300 ms stall time.
    drip.dripMs = 20;
    peer.Serve(drip);
    UpdateProfile profile = ProfileFor(peer.BaseUrl());
    profile.limits.stallMs = 300;
    profile.limits.limit = 1000;
    profile.limits.minBytesPerSecond = 2000; // 1000 bytes: 300 + 500 ms
    UpdateClient client(profile);
    TempDir saved;
    const QString path = saved.Write("Install.zip", "older");
    QSignalSpy finished(&client, &UpdateClient::DownloadFinished);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(client.Download(Request::ServerInstaller, ServerInstallerPath(), path));
    const UpdateResult r = DownloadEnd(finished);
    EXPECT_EQ(r.outcome, UpdateResult::Outcome::Failed);
    EXPECT_TRUE(r.error.contains("took longer")) << r.error.toStdString();
    // 700 leaves 100 ms of slack below the 800 ms deadline the limits give.
    EXPECT_GE(clock.elapsed(), 700);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(saved.Read("Install.zip"), QByteArray("older"));
    EXPECT_EQ(Files(saved), QStringList{"Install.zip"});
}

// Headers, a little of the body, then nothing: given up after the stall time.
TEST(UpdateClient, StalledDownloadIsGivenUp) {
    HostileHttpPeer peer;
    // 100 of the announced 100000 bytes, then the connection is held open, so only the stall time
    // can end the download.
    peer.Serve(
        {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", QByteArray(100, 's'), 0, true});
    UpdateProfile profile = ProfileFor(peer.BaseUrl());
    profile.limits.stallMs = 300;
    UpdateClient client(profile);
    TempDir saved;
    QSignalSpy finished(&client, &UpdateClient::DownloadFinished);
    ASSERT_TRUE(client.Download(Request::ServerInstaller, ServerInstallerPath(),
                                saved.filePath("Install.zip")));
    const UpdateResult r = DownloadEnd(finished);
    EXPECT_EQ(r.outcome, UpdateResult::Outcome::Failed);
    EXPECT_TRUE(r.error.contains("No data")) << r.error.toStdString();
    // With no older file, a failure must leave the folder empty.
    EXPECT_TRUE(Files(saved).isEmpty());
}

// Cancel in the middle: nothing replaced, the temporary file gone, the
// connection closed.
TEST(UpdateClient, CancelEndsTheDownloadAndReplacesNothing) {
    HostileHttpPeer peer;
    // 1000 of 100000 bytes, then silence, so the download is still running when Cancel comes.
    peer.Serve(
        {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", QByteArray(1000, 'c'), 0, true});
    UpdateClient client(ProfileFor(peer.BaseUrl()));
    TempDir saved;
    const QString path = saved.Write("Install.zip", "older");
    QSignalSpy progress(&client, &UpdateClient::DownloadProgress);
    QSignalSpy finished(&client, &UpdateClient::DownloadFinished);
    QSignalSpy closed(&peer, &HostileHttpPeer::ConnectionClosed);
    ASSERT_TRUE(client.Download(Request::ServerInstaller, ServerInstallerPath(), path));
    // Cancel only after some data arrived, so it interrupts a transfer under way rather than a
    // connect.
    ASSERT_TRUE(progress.wait(10000));
    client.CancelDownload();
    const UpdateResult r = DownloadEnd(finished);
    EXPECT_EQ(r.outcome, UpdateResult::Outcome::Cancelled);
    // A cancel is not a failure: there is neither box nor monitor line to show.
    EXPECT_TRUE(r.failure.boxText.isEmpty());
    EXPECT_TRUE(r.failure.monitorLine.isEmpty());
    EXPECT_EQ(saved.Read("Install.zip"), QByteArray("older"));
    EXPECT_EQ(Files(saved), QStringList{"Install.zip"});
    // The close may already have been seen by the time of this check.
    EXPECT_TRUE(closed.size() > 0 || closed.wait(5000));
    EXPECT_FALSE(client.Downloading());
}

// A download that fails before any transfer (an unusable address) still runs
// until its end is told: a second one is refused meanwhile.
TEST(UpdateClient, DownloadWithAnUnusableAddressIsOneDownloadUntilItEnds) {
    // The address is refused before any request, yet Download still returns true and the client
    // stays busy until DownloadFinished arrives.
    UpdateClient client(ProfileFor(QStringLiteral("ftp://example")));
    TempDir saved;
    QSignalSpy finished(&client, &UpdateClient::DownloadFinished);
    ASSERT_TRUE(client.Download(Request::ServerInstaller, ServerInstallerPath(),
                                saved.filePath("Install.zip")));
    EXPECT_TRUE(client.Downloading());
    EXPECT_FALSE(client.Download(Request::ServerInstaller, ServerInstallerPath(),
                                 saved.filePath("Install.zip")));
    const UpdateResult r = DownloadEnd(finished);
    EXPECT_EQ(r.outcome, UpdateResult::Outcome::Failed);
    EXPECT_FALSE(client.Downloading());
}
