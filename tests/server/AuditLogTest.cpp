// The audit log's file: the chain the verifier checks, what it finds when a
// line is changed, removed or swapped, rotation, a torn last line, a failed
// write, and two writers on one file.
#include <core/audit/AuditLog.h>
#include <core/audit/AuditVerifier.h>

#include <support/BuildPaths.h>
#include <support/TempDir.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using namespace lmt::server;
using lmt::test::ReadFile;
using lmt::test::TempDir;
using lmt::test::WriteFile;

namespace {

AuditRecord Event(int n) {
    AuditRecord r;
    r.time = QStringLiteral("2024-05-04T20:00:%1.000Z").arg(n % 60, 2, 10, QLatin1Char('0'));
    r.event = QStringLiteral("write");
    r.peer = QStringLiteral("192.168.1.20:50123");
    r.rights = QStringLiteral("read-write");
    r.slot = QStringLiteral("W2");
    r.details = {
        {"command", "87"}, {"data", QString::number(n, 16).toUpper()}, {"note", "a\"b\\c\n"}};
    return r;
}

void AppendEvents(AuditLog& log, int from, int count) {
    for (int n = from; n < from + count; ++n) {
        AuditRecord r = Event(n);
        QString error;
        ASSERT_TRUE(log.Append(r, &error)) << qPrintable(error);
    }
}

QList<QByteArray> Lines(const QString& path) {
    QList<QByteArray> lines = ReadFile(path).split('\n');
    lines.removeLast(); // after the last line end
    return lines;
}

void WriteLines(const QString& path, const QList<QByteArray>& lines) {
    WriteFile(path, lines.join('\n') + '\n');
}

AuditVerification Verify(const QStringList& files) {
    return VerifyAuditFiles(files);
}

} // namespace

TEST(AuditLog, RecordsChainAndVerify) {
    TempDir dir;
    const QString path = dir.filePath("LMT9Audit.log");
    AuditLog log(path);
    AppendEvents(log, 1, 5);
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    const QList<QByteArray> lines = Lines(path);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].contains("\"seq\":1,") &&
                lines[0].contains(audit::GenesisHash.toLatin1()));
    // A control character and a quote in a text stay one line of JSON.
    EXPECT_TRUE(lines[2].contains(R"("note":"a\"b\\c\u000a")")) << lines[2].constData();
    const AuditVerification result = Verify({path});
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.chain.Records(), 5);
    EXPECT_EQ(VerificationText(result).value(0),
              "5 records, chain intact, first 2024-05-04T20:00:01.000Z, last "
              "2024-05-04T20:00:05.000Z");
}

// Each tampering is found at the first record that no longer matches.
TEST(AuditLog, ChangedRemovedAndSwappedLinesAreNamed) {
    struct Case {
        const char* name;
        std::function<void(QList<QByteArray>&)> tamper;
        const char* expected;
    };
    const Case cases[] = {
        {"one byte changed",
         [](QList<QByteArray>& l) { l[3].replace("\"data\":\"4\"", "\"data\":\"5\""); },
         "chain broken at record 4 (LMT9Audit.log line 4, seq 4): the hash does not match the "
         "record"},
        {"a line removed", [](QList<QByteArray>& l) { l.removeAt(2); },
         "chain broken at record 3 (LMT9Audit.log line 3, seq 4): prev is not the hash of the "
         "record before (seq 2)"},
        {"two lines swapped", [](QList<QByteArray>& l) { l.swapItemsAt(4, 5); },
         "chain broken at record 5 (LMT9Audit.log line 5, seq 6): prev is not the hash of the "
         "record before (seq 4)"},
        {"a line no record", [](QList<QByteArray>& l) { l[6].chop(1); },
         "chain broken at record 7 (LMT9Audit.log line 7): not a record (no hash at its end)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString path = dir.filePath("LMT9Audit.log");
        {
            AuditLog log(path);
            AppendEvents(log, 1, 8);
        }
        QList<QByteArray> lines = Lines(path);
        c.tamper(lines);
        WriteLines(path, lines);
        const AuditVerification result = Verify({path});
        EXPECT_FALSE(result.Ok()) << c.name;
        EXPECT_EQ(VerificationText(result).value(0), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(AuditLog, RotationKeepsTheChainAcrossFiles) {
    TempDir dir;
    const QString path = dir.filePath("LMT9Audit.log");
    AuditLog::Options options;
    options.rotateBytes = 2000;
    options.keep = 3;
    {
        AuditLog log(path, options);
        AppendEvents(log, 1, 12);
        const QStringList files = AuditLog::Files(path, 3);
        ASSERT_GE(files.size(), 2);
        EXPECT_EQ(files.last(), path);
        // The new file's first record follows the rotated file's last.
        const QByteArray first = Lines(path).first();
        const QByteArray before = Lines(files[files.size() - 2]).last();
        EXPECT_TRUE(first.contains("\"prev\":\"" + before.mid(before.size() - 66, 64) + "\""));
        const AuditVerification result = Verify(files);
        ASSERT_TRUE(result.Ok()) << qPrintable(VerificationText(result).join('\n'));
        EXPECT_EQ(result.chain.Records(), 12);
    }
    // Old files drop off; what is left still verifies, from a later seq.
    AuditLog again(path, options);
    AppendEvents(again, 13, 40);
    const QStringList files = AuditLog::Files(path, 3);
    EXPECT_EQ(files.size(), 4);
    EXPECT_FALSE(QFileInfo::exists(path + ".4"));
    const AuditVerification result = Verify(files);
    ASSERT_TRUE(result.Ok()) << qPrintable(VerificationText(result).join('\n'));
    EXPECT_LT(result.chain.Records(), 52);
    EXPECT_EQ(result.chain.LastSeq(), 52);
}

// A line cut short by a kill is torn, not tampering; the next writer cuts it
// off and goes on from the last whole record.
TEST(AuditLog, TornLastLineIsReportedAndCutOffByTheNextWriter) {
    TempDir dir;
    const QString path = dir.filePath("LMT9Audit.log");
    {
        AuditLog log(path);
        AppendEvents(log, 1, 3);
    }
    AuditRecord fourth = Event(4);
    fourth.seq = 4;
    audit::Seal(fourth);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(fourth.line.left(40));
    file.close();

    AuditVerification result = Verify({path});
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.chain.Records(), 3);
    EXPECT_EQ(result.tornBytes, 40);
    EXPECT_TRUE(VerificationText(result).value(1).startsWith("last line torn"));

    AuditLog next(path);
    AppendEvents(next, 4, 1);
    EXPECT_EQ(next.TakeTornLine().bytes, 40);
    result = Verify({path});
    ASSERT_TRUE(result.Ok()) << qPrintable(VerificationText(result).join('\n'));
    EXPECT_EQ(result.chain.Records(), 4);
    EXPECT_EQ(result.tornBytes, 0);
}

// A write the file system refuses halfway leaves no half line behind, and
// the chain goes on from the last whole record once writing works again.
TEST(AuditLog, AFailedWriteLeavesTheFileAsItWas) {
    TempDir dir;
    const QString path = dir.filePath("LMT9Audit.log");
    AuditLog log(path);
    AppendEvents(log, 1, 2);
    const QByteArray before = ReadFile(path);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = rlim_t(before.size() + 50);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    AuditRecord third = Event(3);
    QString error;
    const bool written = log.Append(third, &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadFile(path), before);
    AppendEvents(log, 3, 1);
    const AuditVerification result = Verify({path});
    ASSERT_TRUE(result.Ok()) << qPrintable(VerificationText(result).join('\n'));
    EXPECT_EQ(result.chain.Records(), 3);
}

// A log removed under the running server does not start a fresh chain that
// would hide the removal: the new file goes on from the last record written,
// so it begins at a seq past 1 and the verifier accepts it only as the tail
// of records that are gone.
TEST(AuditLog, ALogRemovedUnderTheWriterGoesOnWithTheChain) {
    TempDir dir;
    const QString path = dir.filePath("LMT9Audit.log");
    AuditLog log(path);
    AppendEvents(log, 1, 3);
    const QByteArray third = Lines(path).last();
    ASSERT_TRUE(QFile::remove(path));
    AppendEvents(log, 4, 2);
    const QList<QByteArray> lines = Lines(path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("{\"seq\":4,")) << lines[0].constData();
    EXPECT_TRUE(lines[0].contains("\"prev\":\"" + third.mid(third.size() - 66, 64) + "\""));
    const AuditVerification result = Verify({path});
    ASSERT_TRUE(result.Ok()) << qPrintable(VerificationText(result).join('\n'));
    EXPECT_EQ(result.chain.LastSeq(), 5);
}

// The service and `--upload-firmware` with the same folder: one chain.
TEST(AuditLog, TwoWritersOnOneFileKeepOneChain) {
    TempDir dir;
    const QString path = dir.filePath("LMT9Audit.log");
    AuditLog a(path);
    AuditLog b(path);
    for (int n = 1; n <= 6; ++n)
        AppendEvents(n % 2 ? a : b, n, 1);
    const AuditVerification result = Verify({path});
    ASSERT_TRUE(result.Ok()) << qPrintable(VerificationText(result).join('\n'));
    EXPECT_EQ(result.chain.Records(), 6);
}

// The few lines of Python in docs/audit-log.md check a log as the verifier
// does: the format is documented well enough to check by hand.
TEST(AuditLog, TheDocumentedPythonCheckAgrees) {
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    const QString doc =
        QString::fromUtf8(ReadFile(lmt::test::SourcePath(QStringLiteral("docs/audit-log.md"))));
    const qsizetype begin = doc.indexOf("```python\n");
    const qsizetype end = doc.indexOf("```", begin + 10);
    ASSERT_GE(begin, 0);
    TempDir dir;
    const QString script = dir.Write("check.py", doc.mid(begin + 10, end - begin - 10).toUtf8());
    const QString path = dir.filePath("LMT9Audit.log");
    AuditLog::Options options;
    options.rotateBytes = 1500;
    {
        AuditLog log(path, options);
        AppendEvents(log, 1, 9);
    }
    const auto run = [&] {
        QProcess p;
        p.start(python, QStringList{script} + AuditLog::Files(path));
        EXPECT_TRUE(p.waitForFinished(20000));
        return std::make_pair(
            p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    auto [code, text] = run();
    EXPECT_EQ(code, 0) << qPrintable(text);
    EXPECT_EQ(text.trimmed(), "9 records, chain intact");
    // A change in the oldest file is found there, not only at the end.
    const QStringList files = AuditLog::Files(path);
    ASSERT_GE(files.size(), 2);
    QList<QByteArray> lines = Lines(files.first());
    ASSERT_GE(lines.size(), 2);
    lines[1].replace("W2", "W3");
    WriteLines(files.first(), lines);
    std::tie(code, text) = run();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(text.contains(QFileInfo(files.first()).fileName() + " line 2: chain broken"))
        << qPrintable(text);
}
