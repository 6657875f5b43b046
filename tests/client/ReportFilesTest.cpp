// The evidence report's files as a recipient gets them: the checksum list
// that sha256sum -c checks, the PDF that pdftotext reads, and a failed write
// that leaves nothing behind; and the day chart's legend.

#include <report/ReportChart.h>
#include <report/ReportFiles.h>

#include <core/Report.h>

#include "ReportSample.h"

#include <QChart>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lmt::client;
using namespace lmt::test::report;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
};

ToolRun Tool(const QString& folder, const QString& program, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    ToolRun r;
    if (!p.waitForStarted(5000) || !p.waitForFinished(20000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return r;
}

// Monday 3 and Tuesday 4 March 2025 of limiter 123456, an evening each;
// Monday with as many cover openings as asked from 00:00, one a minute.
Report TwoDays(int coverOpenings = 0) {
    ReportInput input;
    input.from = QDate(2025, 3, 3);
    input.to = QDate(2025, 3, 4);
    input.device.serial = 123456;
    input.device.firmware = FirmwareVersion{2, 1, 7, 0};
    input.device.graduation = std::array<uint8_t, 3>{26, 6, 30};
    input.device.owner =
        OwnerFields{"Cafe De Gouden Leeuw", "Markt 12", "1234 AB", "Utrecht", "030-2311111"};
    input.exportedAt = QDateTime(QDate(2025, 3, 10), QTime(14, 3), QTimeZone(3600));
    for (const QDate& d : {input.from, input.to}) {
        std::vector<std::optional<double>> levels;
        for (int m = 0; m < 240; ++m)
            levels.push_back(85 + (m % 40) / 3.0);
        DayMaker maker(d, 20 * 60, levels);
        for (int m = 0; m < coverOpenings && d == input.from; ++m)
            maker.part.events.push_back(Event(d, EventKind::CoverOpened, m));
        maker.day.parts = {maker.part};
        input.days.push_back(maker.day);
    }
    return BuildReport(input, Utc, 0);
}

TEST(ReportFiles, TheChecksumListPassesSha256sumAndCatchesAChange) {
    QTemporaryDir dir;
    const Report report = TwoDays();
    const ReportFilesResult r = WriteReportFiles(report, dir.path(), {}, QLocale::c());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QString base = QStringLiteral("lmt9-123456-2025-03-03-2025-03-04");
    EXPECT_EQ(r.files, (QStringList{base + ".pdf", base + "-minutes.csv", base + "-laeq15.csv",
                                    "SHA256SUMS"}));
    QFile sums(dir.filePath("SHA256SUMS"));
    ASSERT_TRUE(sums.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = sums.readAll().split('\n');
    EXPECT_EQ(lines.mid(3, 3), (QList<QByteArray>{"# LMT9 serial number: 123456",
                                                  "# Period: 2025-03-03 to 2025-03-04",
                                                  "# Exported: 2025-03-10T14:03:00+01:00"}));

    const ToolRun check = Tool(dir.path(), "sha256sum", {"--strict", "-c", "SHA256SUMS"});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_EQ(check.out.count(QStringLiteral(": OK")), 3) << check.out.toStdString();

    QFile csv(dir.filePath(base + "-minutes.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadWrite));
    const QByteArray header = csv.readLine();
    EXPECT_EQ(header, "date,time,average_dba,peak_dba,limit_dba,over_limit\n");
    csv.seek(csv.size() - 2);
    csv.write("7"); // the last minute's over_limit changed
    csv.close();
    const ToolRun tampered = Tool(dir.path(), "sha256sum", {"-c", "SHA256SUMS"});
    EXPECT_EQ(tampered.exitCode, 1) << tampered.out.toStdString();
    EXPECT_TRUE(tampered.out.contains(base + "-minutes.csv: FAILED"));
}

TEST(ReportFiles, ThePdfReadsBackWithThePeriodAndTheSerialOnEveryPage) {
    QTemporaryDir dir;
    const ReportFilesResult r =
        WriteReportFiles(TwoDays(), dir.path(), {.pdf = true, .csv = false, .name = "venue"},
                         QLocale(QLocale::English, QLocale::UnitedKingdom));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.files, (QStringList{"venue.pdf", "SHA256SUMS"}));
    const ToolRun info = Tool(dir.path(), "pdfinfo", {"venue.pdf"});
    ASSERT_EQ(info.exitCode, 0) << "pdfinfo (poppler-utils): " << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
        << info.out.toStdString(); // the cover and a page per day
    for (int page = 1; page <= 3; ++page) {
        const ToolRun text = Tool(dir.path(), "pdftotext",
                                  {"-f", QString::number(page), "-l", QString::number(page),
                                   "-layout", "venue.pdf", "-"});
        ASSERT_EQ(text.exitCode, 0) << text.out.toStdString();
        EXPECT_TRUE(text.out.contains(QStringLiteral("serial number 123456"))) << page;
        EXPECT_TRUE(text.out.contains(QStringLiteral("2025-03-03 – 2025-03-04"))) << page;
        EXPECT_TRUE(text.out.contains(QStringLiteral("Page %1 of 3").arg(page))) << page;
    }
    const ToolRun cover = Tool(dir.path(), "pdftotext", {"-l", "1", "venue.pdf", "-"});
    for (const char* expected : {"Cafe De Gouden Leeuw", "V2.1 bld 7", "30 June 2026",
                                 "Highest LAeq,15min", "Summary of the period"})
        EXPECT_TRUE(cover.out.contains(QString::fromUtf8(expected))) << expected;
}

TEST(ReportFiles, EventsBeyondTheDaysPageGoOnOverItsNextPagesInTheirOrder) {
    // 64 events, the most one day of the log holds: more than fit beside the
    // day's figures. Reading the pages in turn, each down its columns, must
    // give the events in the order of the day.
    QTemporaryDir dir;
    const ReportFilesResult r =
        WriteReportFiles(TwoDays(64), dir.path(), {.pdf = true, .csv = false, .name = "busy"},
                         QLocale(QLocale::English, QLocale::UnitedKingdom));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
    const int pages =
        pagesLine.match(Tool(dir.path(), "pdfinfo", {"busy.pdf"}).out).captured(1).toInt();
    ASSERT_GE(pages, 4); // the cover, Monday over two pages or more, Tuesday
    const QRegularExpression opened(QStringLiteral("(\\d\\d:\\d\\d)\\s+Cover opened\\b"));
    QStringList monday;
    int mondayPages = 0;
    for (int page = 2; page <= pages; ++page) {
        const ToolRun text = Tool(
            dir.path(), "pdftotext",
            {"-f", QString::number(page), "-l", QString::number(page), "-layout", "busy.pdf", "-"});
        ASSERT_EQ(text.exitCode, 0);
        if (!text.out.contains(QStringLiteral("Monday 3 March 2025")))
            continue;
        ++mondayPages;
        QStringList times; // across the rows of the page's columns: sorted
        for (const auto& m : opened.globalMatch(text.out))
            times << m.captured(1);
        times.sort();
        monday += times;
    }
    EXPECT_GE(mondayPages, 2);
    QStringList expected;
    for (int m = 0; m < 64; ++m)
        expected << QTime(m / 60, m % 60).toString(QStringLiteral("hh:mm"));
    EXPECT_EQ(monday, expected);
}

TEST(ReportChart, TheLegendReadsAlikeWhicheverWindowComesFirst) {
    // Logged from 10:08: the window from 10:00 has 7 of 15 minutes and is
    // incomplete, the next ones are complete; and the other way round.
    const ReportDay incompleteFirst =
        DayMaker(QDate(2025, 3, 4), 10 * 60 + 8, Levels(37, 90)).Build();
    const ReportDay completeFirst = DayMaker(QDate(2025, 3, 4), 10 * 60, Levels(37, 90)).Build();
    const QStringList expected = {"Peak (1 min)", "Average (1 min)", "LAeq,15min",
                                  "LAeq,15min incomplete", "Limit"};
    for (const ReportDay* day : {&incompleteFirst, &completeFirst}) {
        // Drawn as the PDF draws it: the legend settles its markers when laid out.
        QGraphicsScene scene; // owns the chart
        QChart* chart = MakeReportChart(*day, 0).release();
        scene.addItem(chart);
        chart->resize(900, 400);
        QImage page(900, 400, QImage::Format_RGB32);
        QPainter painter(&page);
        scene.render(&painter);
        QStringList legend;
        for (QLegendMarker* m : chart->legend()->markers())
            if (m->isVisible())
                legend << m->label();
        EXPECT_EQ(legend, expected);
    }
}

TEST(ReportFiles, AFailedWriteLeavesNoFileOfTheReport) {
    QTemporaryDir dir;
    // A folder where the minutes file should go: the PDF before it is taken back.
    ASSERT_TRUE(QDir(dir.path()).mkdir("r-minutes.csv"));
    const ReportFilesResult r =
        WriteReportFiles(TwoDays(), dir.path(), {.name = "r"}, QLocale::c());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("r-minutes.csv")) << r.error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

} // namespace
