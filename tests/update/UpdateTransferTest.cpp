#include <core/UpdateReplies.h>
#include <core/UpdateRequests.h>
#include <core/UpdateTransfer.h>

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
