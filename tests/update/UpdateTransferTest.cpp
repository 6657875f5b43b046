#include <core/UpdateReplies.h>
#include <core/UpdateRequests.h>
#include <core/UpdateTransfer.h>

#include <support/HostileHttpPeer.h>
#include <support/TempDir.h>
#include <support/UpdateSiteProcess.h>

#include <QDir>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace lmt::update;
using lmt::test::TempDir;
using lmt::test::UpdateSiteProcess;

namespace {

struct Outcome {
    bool ok = false;
    QByteArray body;
    QString error;
};

// Runs the transfer to its end (at most 20 s).
Outcome Finish(UpdateTransfer& t) {
    QSignalSpy done(&t, &UpdateTransfer::Finished);
    if (done.isEmpty() && !done.wait(20000))
        return {false, {}, "no end"};
    const QList<QVariant> args = done.takeFirst();
    return {args[0].toBool(), args[1].toByteArray(), args[2].toString()};
}

class UpdateTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(files.path()).mkpath("LMT9/Firmware");
        firmware = QByteArray(200000, 'x');
        files.Write("LMT9/Firmware/LMT9.SSF", firmware);
        ASSERT_TRUE(site.Start({"--server", "--dir", files.path()}));
        base = *UpdateBaseUrl(site.BaseUrl());
    }

    TempDir files, target;
    QByteArray firmware;
    UpdateSiteProcess site;
    QUrl base;
    QNetworkAccessManager network;
};

} // namespace

TEST_F(UpdateTransferTest, TextReplyIsReadAsLines) {
    UpdateTransfer t(network, HttpProfile::Desktop());
    ASSERT_TRUE(t.Get(RequestUrl(base, ServerCheckPath())));
    const Outcome o = Finish(t);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(ReplyLines(o.body), QStringList{ServerUpdateMarker});
    EXPECT_FALSE(site.WaitForLine("CurrentVersionBuild=2 200").isNull());
}

TEST_F(UpdateTransferTest, DownloadTakesItsNameOnlyWhenComplete) {
    const QString path = target.filePath("LMT9.SSF");
    UpdateTransfer t(network, HttpProfile::Desktop());
    QSignalSpy connected(&t, &UpdateTransfer::Connected);
    ASSERT_TRUE(t.Download(RequestUrl(base, FirmwareFilePath()), path));
    const Outcome o = Finish(t);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(connected.size(), 1);
    EXPECT_EQ(lmt::test::ReadFile(path), firmware);
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList{"LMT9.SSF"});
}

TEST_F(UpdateTransferTest, FailedDownloadLeavesNoFileAndKeepsAnOlderOne) {
    // Nothing to serve at the client's path: 404.
    const QString fresh = target.filePath("install.zip");
    UpdateTransfer t(network, HttpProfile::Desktop());
    ASSERT_TRUE(t.Download(RequestUrl(base, ClientInstallerPath()), fresh));
    const Outcome o = Finish(t);
    EXPECT_FALSE(o.ok);
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_TRUE(QDir(target.path()).entryList(QDir::Files).isEmpty());

    // Too large for the limit: given up, the older file stays as it was.
    const QString older = target.Write("LMT9.SSF", "older");
    UpdateTransfer small(network, HttpProfile::Desktop());
    small.SetLimit(1000);
    ASSERT_TRUE(small.Download(RequestUrl(base, FirmwareFilePath()), older));
    const Outcome tooLarge = Finish(small);
    EXPECT_FALSE(tooLarge.ok);
    EXPECT_TRUE(tooLarge.error.contains("large")) << tooLarge.error.toStdString();
    EXPECT_EQ(lmt::test::ReadFile(older), QByteArray("older"));
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files), QStringList{"LMT9.SSF"});
}

TEST_F(UpdateTransferTest, ServerThatNeverAnswersIsGivenUp) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    UpdateTransfer t(network, HttpProfile::Desktop());
    t.SetTimeout(300);
    ASSERT_TRUE(t.Get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()))));
    const Outcome o = Finish(t);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.error.contains("No answer")) << o.error.toStdString();
}

// Replies that end wrong. Each must come out as a failed download that
// leaves the file the user already had exactly as it was, and no temporary
// file beside it.
TEST(UpdateTransferHostile, BrokenRepliesNeverReplaceTheFile) {
    using Peer = lmt::test::HostileHttpPeer;
    const QByteArray chunked =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    const struct {
        const char* name;
        Peer::Reply reply;
    } cases[] = {
        // Qt reads the size as 0, the last chunk: a "clean" end with nothing in it.
        {"chunk size past 64 bits", {chunked, "FFFFFFFFFFFFFFFF\r\n\r\n"}},
        // Qt never notices the close after this one: only the stall ends it.
        {"chunk size past 64 bits, then close", {chunked, "FFFFFFFFFFFFFFFF\r\n"}},
        // Cut short while the connection stays open: only the stall ends them.
        // (Cut short by a close, Qt 6.4 sometimes ends a chunked reply
        // without an error: nothing below Qt can tell that from a whole one.)
        {"chunked stopping in a chunk", {chunked, "400\r\n" + QByteArray(100, 'c'), 0, true}},
        {"chunked stopping before the last chunk",
         {chunked, "10\r\n" + QByteArray(16, 'c') + "\r\n", 0, true}},
        {"body shorter than its length",
         Peer::Plain(QByteArray(500, 'p'), "Content-Length: 1000\r\n")},
        {"empty body with length", Peer::Plain({}, "Content-Length: 0\r\n")},
        {"empty body until close", Peer::Plain({})},
        {"error status with a body", {"HTTP/1.1 500 Oops\r\nContent-Length: 4\r\n\r\n", "oops"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer;
        peer.Serve(c.reply);
        TempDir target;
        const QString older = target.Write("Install.zip", "the file the user had");
        QNetworkAccessManager network;
        UpdateTransfer t(network, HttpProfile::Desktop());
        t.SetTimeout(1000);
        ASSERT_TRUE(t.Download(peer.Url("/Updates/LMT9/Server/install.zip"), older));
        const Outcome o = Finish(t);
        EXPECT_FALSE(o.ok);
        EXPECT_FALSE(o.error.isEmpty());
        EXPECT_EQ(lmt::test::ReadFile(older), QByteArray("the file the user had"));
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"Install.zip"});
    }
}

// What a sound server sends in its ways comes through whole.
TEST(UpdateTransferHostile, SoundRepliesInEveryFramingArrive) {
    using Peer = lmt::test::HostileHttpPeer;
    const QByteArray file = QByteArray(5000, 'f') + QByteArray(5000, 'g');
    const struct {
        const char* name;
        Peer::Reply reply;
    } cases[] = {
        {"with its length", Peer::Plain(file, "Content-Length: 10000\r\n")},
        {"until close", Peer::Plain(file)},
        {"chunked",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n",
          "1388\r\n" + file.left(5000) + "\r\n1388\r\n" + file.mid(5000) + "\r\n0\r\n\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer;
        peer.Serve(c.reply);
        TempDir target;
        const QString path = target.Write("Install.zip", "older");
        QNetworkAccessManager network;
        UpdateTransfer t(network, HttpProfile::Desktop());
        ASSERT_TRUE(t.Download(peer.Url("/Updates/LMT9/Server/install.zip"), path));
        const Outcome o = Finish(t);
        EXPECT_TRUE(o.ok) << o.error.toStdString();
        EXPECT_EQ(lmt::test::ReadFile(path), file);
    }
}

// A text reply may come compressed: Qt unpacks it, and the length the server
// announced (of the packed bytes) does not make the whole text look short.
TEST(UpdateTransferHostile, CompressedTextReplyArrivesWhole) {
    const QByteArray text = QByteArray("Server updates available!\n").repeated(200);
    const QByteArray packed = qCompress(text).mid(4); // zlib without qCompress's length prefix
    lmt::test::HostileHttpPeer peer;
    peer.Serve(
        lmt::test::HostileHttpPeer::Plain(packed, "Content-Encoding: deflate\r\nContent-Length: " +
                                                      QByteArray::number(packed.size()) + "\r\n"));
    QNetworkAccessManager network;
    UpdateTransfer t(network, HttpProfile::Desktop());
    ASSERT_TRUE(t.Get(peer.Url("/Updates/LMT9/Server/software.php")));
    const Outcome o = Finish(t);
    EXPECT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(o.body, text);
}
