// lmtctl report: its words, its usage errors, and end to end through lmtserver
// and lmtsim's generated log to files that sha256sum -c and pdfinfo accept.

#include <ctl/CtlCommand.h>

#include <support/Process.h>
#include <support/RelayChain.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;

namespace {

// A report takes exactly two ISO dates, with FROM not after TO. A single date, reversed dates or
// another date form fail, with the message set in error.
TEST(CtlReportParse, TwoIsoDatesInOrder) {
    QString error;
    const auto c = ctl::ParseCommand({"report", "2025-03-03", "2025-03-09"}, &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->kind, ctl::Command::Kind::Report);
    EXPECT_EQ(c->date, QDate(2025, 3, 3));
    EXPECT_EQ(c->lastDate, QDate(2025, 3, 9));
    EXPECT_FALSE(ctl::ParseCommand({"report", "2025-03-09", "2025-03-03"}, &error));
    EXPECT_EQ(error, QStringLiteral("FROM (2025-03-09) lies after TO (2025-03-03)"));
    EXPECT_FALSE(ctl::ParseCommand({"report", "2025-03-03"}, &error));
    EXPECT_FALSE(ctl::ParseCommand({"report", "3-3-2025", "2025-03-09"}, &error));
}

struct ReportChain : lmt::test::RelayChainTest {
    // Starts the simulator with four days and a fixed seed. The tests below expect exactly four
    // logged days from it.
    QStringList SimulatorArgs() const override {
        return {"--baud", "0", "--days", "4", "--seed", "11"};
    }
    // The logged days and their sample counts, oldest first.
    QList<QPair<QString, int>> Days() {
        QList<QPair<QString, int>> days;
        const CtlResult r = Ctl({"days"});
        // Only lines with five space-separated fields count. Field 0 is taken as the date and
        // field 3 as the sample count.
        for (const QString& line : r.out) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f.size() == 5)
                days.append({f[0], f[3].toInt()});
        }
        return days;
    }
    // Runs a program in folder and returns its exit code. Returns -1 if it does not start within 5
    // s or finish within 20 s. Only standard output is kept.
    static int Run(const QString& folder, const QString& program, const QStringList& args,
                   QString* out = nullptr) {
        QProcess p;
        p.setWorkingDirectory(folder);
        p.start(program, args);
        if (!p.waitForStarted(5000) || !p.waitForFinished(20000))
            return -1;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    }
};

TEST_F(ReportChain, EveryLoggedMinuteOnceInFilesThatCheckOut) {
    const auto days = Days();
    ASSERT_EQ(days.size(), 4);
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("inspector"));
    // Reports from the oldest logged day to the newest, into a folder that does not exist yet.
    const CtlResult r = Ctl({"report", days.front().first, days.back().first, "--out", folder});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("reading day 4 of 4"))) << r.err.toStdString();
    // Four paths are printed, the checksum file last. r.out[0] is read as the PDF, and r.out[1]
    // and r.out[2] as the two CSV files.
    ASSERT_EQ(r.out.size(), 4);
    EXPECT_TRUE(r.out.back().endsWith(QStringLiteral("/SHA256SUMS")));
    QString check;
    EXPECT_EQ(Run(folder, "sha256sum", {"--strict", "-c", "SHA256SUMS"}, &check), 0)
        << check.toStdString();
    EXPECT_EQ(check.count(QStringLiteral(": OK")), 3);

    int samples = 0;
    for (const auto& d : days)
        samples += d.second;
    QFile minutes(r.out[1]);
    ASSERT_TRUE(minutes.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = minutes.readAll().trimmed().split('\n');
    // The minutes file has one line per logged sample plus the header, so no minute is repeated or
    // lost.
    EXPECT_EQ(lines.size(), samples + 1);
    QFile laeq(r.out[2]);
    ASSERT_TRUE(laeq.open(QIODevice::ReadOnly));
    int logged = 0;
    const QList<QByteArray> windows = laeq.readAll().trimmed().split('\n');
    for (const QByteArray& w : windows.mid(1))
        logged += w.split(',').value(4).toInt();
    EXPECT_EQ(logged, samples);

    QString info;
    ASSERT_EQ(Run(folder, "pdfinfo", {r.out[0]}, &info), 0);
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Expects at least 1 + 4 pages, one more than the four days.
    EXPECT_GE(pages.captured(1).toInt(), 1 + 4);
}

TEST_F(ReportChain, OnlyThePdfAndAGivenName) {
    const auto days = Days();
    ASSERT_FALSE(days.isEmpty());
    QTemporaryDir out;
    // --pdf leaves out the CSV files, and the name with a space becomes the PDF's file name.
    const CtlResult r = Ctl({"report", days.back().first, days.back().first, "--out", out.path(),
                             "--pdf", "--name", "last night"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"SHA256SUMS", "last night.pdf"}));
}

TEST_F(ReportChain, ADateThatIsNotLoggedIsAUsageErrorListingTheDays) {
    const auto days = Days();
    ASSERT_EQ(days.size(), 4);
    QTemporaryDir out;
    const CtlResult r = Ctl({"report", "2001-01-01", days.back().first, "--out", out.path()});
    // A date that is not logged is a usage error, exit code 2, and nothing is written to the
    // folder.
    EXPECT_EQ(r.exitCode, 2);
    QStringList dates;
    for (const auto& d : days)
        dates << d.first;
    EXPECT_EQ(r.err.split(QLatin1Char('\n')).last(),
              QStringLiteral("lmtctl: 2001-01-01 is not a logged day; the logged days "
                             "are: ") +
                  dates.join(QLatin1Char(' ')));
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST_F(ReportChain, AFolderThatCannotBeMadeFailsInOneLine) {
    const auto days = Days();
    ASSERT_FALSE(days.isEmpty());
    QTemporaryDir out;
    QFile file(out.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The folder lies under a plain file, so it cannot be made. The failure must be exit code 1,
    // one last line on standard error and nothing on standard output.
    const QString folder = file.fileName() + QStringLiteral("/week");
    const CtlResult r = Ctl({"report", days.back().first, days.back().first, "--out", folder});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err.split(QLatin1Char('\n')).last(),
              QStringLiteral("lmtctl: cannot make the folder ") + folder);
}

TEST(CtlReportUsage, OptionsBelongToTheReport) {
    // Skipped when the lmtctl program is absent, since the rows run it as a process.
    if (!QFile::exists(lmt::test::ProgramPath("lmtctl")))
        GTEST_SKIP() << "lmtctl not built";
    struct Row {
        QStringList args;
        const char* error;
    } rows[] = {
        {{"report", "2025-03-03", "2025-03-09"}, "report needs --out DIR"},
        {{"days", "--out", "/tmp"}, "--out belongs to report"},
        {{"report", "2025-03-03", "2025-03-09", "--out", "/tmp", "--name", "a/b"},
         "--name must be a plain file name"},
    };
    for (const Row& row : rows) {
        QProcess p;
        p.start(lmt::test::ProgramPath("lmtctl"),
                QStringList{"--host", "127.0.0.1", "--net-port", "1"} + row.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << row.error;
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(row.error)) << row.error;
    }
}

} // namespace
