// The event log and the sample graph windows on the scripted limiter: the
// days, a day's events, printing to PDF, the graph with its gap, zoom and
// exports, and their pictures.

#include "WindowRig.h"

#include <features/EventLogDialog.h>
#include <features/FileChooser.h>
#include <features/PrintChooser.h>
#include <features/SampleGraphWindow.h>

#include <support/Screenshots.h>

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QValueAxis>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::WindowRig;

namespace {

class OneFile : public FileChooser {
public:
    QString name;
    QString filter; // the kinds the last save dialog offered
    bool cancel = false;
    std::optional<QString> SaveFileName(QWidget*, const QString&, const QString& kinds) override {
        filter = kinds;
        if (cancel)
            return std::nullopt;
        return name;
    }
    std::optional<QString> OpenFileName(QWidget*, const QString&, const QString&) override {
        return name;
    }
};

// "Print to file": a PDF at a fixed place.
class PdfPrinter : public PrintChooser {
public:
    QString name;
    bool ChoosePrinter(QPrinter& printer, QWidget*) override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(name);
        return true;
    }
};

// Saturday 8 March 2025 without events; Sunday 9 March with an evening: on at
// 18:00 from ring position 98280 (the ring ends 24 minutes later), off at
// 19:00, on again 19:10 until 21:10, sanctions at 20:41, an error and the cover.
struct EventLogRig : WindowRig {
    FakeLimiter limiter{server};
    OneFile files;
    PdfPrinter printer;

    static constexpr int First = 98280;
    static constexpr int Samples = 60 + 120;

    EventLogRig() {
        Put(0x400 + 8 * 7, "190309"
                           "17fc"
                           "08"
                           "00b4");
        Put(0x400 + 8 * 2, "190308"
                           "0000"
                           "00"
                           "0000");
        const char* events[] = {
            "3603091200000000", // 18:00 powered up (hour 0x12)
            "1603091200017fe8", // 18:00 active from 98280
            "5603091205410000", // 18:05 error: power supply, with its code
            "760309122e000000", // 18:46 cover opened
            "3603091300000000", // 19:00 powered up again
            "160309130a000024", // 19:10 active from 36 (98280 + 60 - 98304)
            "9603091429070100", // 20:41:07 sanction
            "9603091429320000", // 20:41:50 sanction ended
        };
        for (int i = 0; i < 8; ++i)
            Put(0x4000 + 8 * ((6140 + i) % 6144), events[i]);
        for (int s = 0; s < Samples; ++s) {
            const int minute = s < 60 ? 18 * 60 + s : 19 * 60 + 10 + s - 60;
            const int avg = minute < 20 * 60 ? 70 + s % 7 : 88 + (minute % 20) / 3;
            const int peak = avg + 6 + s % 4;
            const int at = 0x10000 + 2 * ((First + s) % 98304);
            limiter.area1[at] = uint8_t((avg - 50) * 2);
            limiter.area1[at + 1] = uint8_t((peak - 50) * 2);
        }
        Put(0x100, "0800 1400 1700 0000"); // Sunday: 08:00, 20:00, 23:00
        Put(0x138, "06000a00");
        Put(0x152, "03");
        Put(0, "5c"); // 92 dBA
        test::PutOwner(limiter,
                       {"Cafe De Gouden Leeuw", "Markt 12", "1234 AB", "Utrecht", "030-2311111"});
        files.name = dir.filePath(QStringLiteral("export.txt"));
        printer.name = dir.filePath(QStringLiteral("events.pdf"));
        main->EventLog().SetPrintChooser(&printer);
        main->SampleGraph().SetPrintChooser(&printer);
        main->SampleGraph().SetFileChooser(&files);
    }
    void Put(int address, const char* hex) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        for (int i = 0; i < bytes.size(); ++i)
            limiter.area1[address + i] = uint8_t(bytes[i]);
    }
    EventLogDialog& Log() { return main->EventLog(); }
    SampleGraphWindow& Graph() { return main->SampleGraph(); }
    QComboBox* TocBox() { return Find<QComboBox>(&Log(), "TOCBox"); }
    bool Button(QWidget* in, const char* name) { return Find<QPushButton>(in, name)->isEnabled(); }

    bool Open() {
        if (!ConnectFromMenu() || !LimiterAppears() || !Settle())
            return false;
        MenuAction("Readsampledata1")->trigger();
        return WaitForSignal(&Log().Loader(), &LogLoader::Finished, 5000,
                             [this] { return TocBox()->isEnabled(); });
    }
    bool Choose(int item) {
        bool done = false;
        auto c = QObject::connect(&Log().Loader(), &LogLoader::Finished, [&] { done = true; });
        Log().TOCBoxSelect(item);
        const bool ok = WaitForSignal(&Log().Loader(), &LogLoader::Finished, 5000,
                                      [&] { return done && TocBox()->isEnabled(); });
        QObject::disconnect(c);
        return ok;
    }
    bool ShowGraph() {
        Find<QPushButton>(&Log(), "ShowSamples")->click();
        return WaitForSignal(&Graph(), &SampleGraphWindow::ReadingChanged, 5000,
                             [this] { return !Graph().Loader().Running(); });
    }
    QString Events() { return Log().EventsDocument()->toPlainText(); }
};

TEST(EventLogWindow, DaysOldestFirstAndADayWithoutEventsAtOnce) {
    EventLogRig rig;
    ASSERT_TRUE(rig.Open());
    ASSERT_EQ(rig.TocBox()->count(), 2);
    EXPECT_EQ(rig.TocBox()->itemText(0), QStringLiteral("Sat 8 March 2025"));
    EXPECT_EQ(rig.TocBox()->itemText(1), QStringLiteral("Sun 9 March 2025"));
    // No events: listed at once, no waiting for the watchdog; nothing to show.
    ASSERT_TRUE(rig.Choose(0));
    EXPECT_EQ(rig.Events(), QString());
    EXPECT_FALSE(rig.Button(&rig.Log(), "ShowSamples"));
    EXPECT_FALSE(rig.Button(&rig.Log(), "PrintEvents"));
    EXPECT_FALSE(rig.Log().Loader().Reader().Reading().PanelVisible());
}

TEST(EventLogWindow, ADayAcrossTheEventTablesEndListsInTimeOrder) {
    EventLogRig rig;
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(rig.Choose(1));
    EXPECT_EQ(rig.Events(),
              QStringLiteral("18:00 Powered-up\n18:00 LMT Active\n"
                             "18:05 Error: Powersupply failure\n"
                             "Errorcode: $41 $00 $00   (Powersupply failure, Cover open)\n"
                             "18:46 Cover opened\n"
                             "19:00 Powered-up\n19:10 LMT Active\n"
                             "20:41:07 Sanction (musicmode)\n"
                             "20:41:50 Sanction ended"));
    EXPECT_TRUE(rig.Button(&rig.Log(), "ShowSamples"));
    EXPECT_TRUE(rig.Button(&rig.Log(), "PrintEvents"));

    // Printed to a file: a PDF with the owner read from the limiter.
    bool printed = false;
    QObject::connect(&rig.Log(), &EventLogDialog::PrintFinished, [&](bool ok) { printed = ok; });
    rig.Log().PrintEventsClick();
    ASSERT_TRUE(WaitForSignal(&rig.Log(), &EventLogDialog::PrintFinished, 5000));
    EXPECT_TRUE(printed);
    QFile pdf(rig.printer.name);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    const auto printout = rig.Log().Printout({"Cafe De Gouden Leeuw"});
    EXPECT_TRUE(printout->toPlainText().startsWith(
        QStringLiteral("LMT9 Event logging\nPrinted at: Wednesday 1 January 2025\n\n"
                       "System owner:\nCafe De Gouden Leeuw\n\nDate: Sun 9 March 2025\n\n"
                       "18:00 Powered-up")));
}

// The series of one line (its first stretch and those after its breaks).
std::vector<QLineSeries*> Lines(SampleGraphWindow& graph, const char* name) {
    std::vector<QLineSeries*> lines;
    for (QAbstractSeries* s : graph.Chart()->series())
        if (s->objectName() == QLatin1String(name))
            lines.push_back(static_cast<QLineSeries*>(s));
    return lines;
}

QValueAxis* TimeAxis(SampleGraphWindow& graph) {
    return static_cast<QValueAxis*>(graph.Chart()->axes(Qt::Horizontal).front());
}

// One of the export button's formats, chosen from its menu.
void ExportAs(EventLogRig& rig, const char* format) {
    auto* button = rig.Find<QPushButton>(&rig.Graph(), "ExportData");
    ASSERT_TRUE(button->isEnabled());
    ASSERT_NE(button->menu(), nullptr);
    for (QAction* a : button->menu()->actions())
        if (a->objectName() == QLatin1String(format))
            return a->trigger();
    FAIL() << "no export as " << format;
}

TEST(SampleGraphWindow, TheEveningWithItsGapAndTheExportsOfTheSameNumbers) {
    EventLogRig rig;
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(rig.Choose(1));
    ASSERT_TRUE(rig.ShowGraph());
    ASSERT_TRUE(rig.Graph().isVisible());
    const DayGraph& g = rig.Graph().Graph();
    // 180 minutes logged, eleven zero points from 19:00 to 19:10.
    EXPECT_EQ(g.average.size(), 180u + 11u);
    EXPECT_EQ(g.average.front(), (GraphPoint{18 * 60, 70}));
    EXPECT_EQ(g.average.back().minute, 21 * 60 + 9);
    // The lines break at the gap instead of dropping to the axis: two stretches
    // each, 18:00-18:59 and 19:10-21:09, and no point at level 0 anywhere.
    for (const char* name : {"Series1", "Series2", "Series3"}) {
        const auto lines = Lines(rig.Graph(), name);
        ASSERT_EQ(lines.size(), 2u) << name;
        EXPECT_EQ(lines[0]->count(), 60) << name;
        EXPECT_DOUBLE_EQ(lines[0]->at(59).x(), 18 + 59.0 / 60) << name;
        EXPECT_EQ(lines[1]->count(), 120) << name;
        EXPECT_DOUBLE_EQ(lines[1]->at(0).x(), 19 + 10.0 / 60) << name;
        for (QLineSeries* l : lines)
            for (const QPointF& p : l->points())
                EXPECT_GT(p.y(), 0) << name;
    }
    ASSERT_EQ(Lines(rig.Graph(), "Series4").size(), 1u);
    EXPECT_EQ(Lines(rig.Graph(), "Series4")[0]->count(), 1441);
    // Each line once in the legend, with its own name and colour (as drawn).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList legend;
    std::vector<QColor> colours;
    for (QLegendMarker* m : rig.Graph().Chart()->legend()->markers())
        if (m->isVisible()) {
            legend << m->label();
            colours.push_back(static_cast<QLineSeries*>(m->series())->pen().color());
        }
    EXPECT_EQ(legend,
              (QStringList{"Microphone dBA", "Microphone peak", "Average (15 min)", "Limit"}));
    ASSERT_EQ(colours.size(), 4u);
    for (size_t a = 0; a < 4; ++a)
        for (size_t b = a + 1; b < 4; ++b)
            EXPECT_NE(colours[a], colours[b]) << legend[qsizetype(a)].toStdString() << " / "
                                              << legend[qsizetype(b)].toStdString();
    EXPECT_EQ(rig.Graph().Chart()->title(), QStringLiteral("Sunday 9 March 2025"));
    // The day opens on its logged hours, 18:00 to 22:00, labelled as clock times.
    auto* x = TimeAxis(rig.Graph());
    EXPECT_EQ(x->min(), 18);
    EXPECT_EQ(x->max(), 22);
    const QStringList times = static_cast<QCategoryAxis*>(x)->categoriesLabels();
    ASSERT_FALSE(times.isEmpty());
    EXPECT_TRUE(times.contains(QStringLiteral("18:00"))) << times.join(' ').toStdString();
    EXPECT_TRUE(times.contains(QStringLiteral("22:00"))) << times.join(' ').toStdString();
    EXPECT_TRUE(rig.Button(&rig.Graph(), "Zoom"));
    EXPECT_TRUE(rig.Graph().ScrollBar()->isEnabled());
    EXPECT_TRUE(rig.Button(&rig.Graph(), "ExportData"));
    // While the graph is open the event log's buttons wait.
    EXPECT_FALSE(rig.Button(&rig.Log(), "ShowSamples"));

    // The readout under the mouse: the time and the peak level with its unit.
    rig.Graph().ShowReadout(20.0 + 41.0 / 60);
    EXPECT_EQ(rig.Find<QLabel>(&rig.Graph(), "TimeLabel")->text(), QStringLiteral("20:41"));
    EXPECT_EQ(rig.Find<QLabel>(&rig.Graph(), "LevelLabel")->text(), QStringLiteral("97 dBA"));
    rig.Graph().ShowReadout(19.05); // in the gap: a time, no level
    EXPECT_EQ(rig.Find<QLabel>(&rig.Graph(), "LevelLabel")->text(), QString());

    // The evening, then the whole day.
    rig.Graph().ZoomTo(18, 22);
    EXPECT_EQ(rig.Graph().ScrollBar()->pageStep(), 17);
    rig.Find<QPushButton>(&rig.Graph(), "Zoom")->click();
    EXPECT_EQ(x->min(), 0);
    EXPECT_EQ(x->max(), 24);
    EXPECT_FALSE(rig.Button(&rig.Graph(), "Zoom"));
    EXPECT_FALSE(rig.Graph().ScrollBar()->isEnabled());
    const QStringList day = static_cast<QCategoryAxis*>(x)->categoriesLabels();
    EXPECT_TRUE(day.contains(QStringLiteral("00:00"))) << day.join(' ').toStdString();
    EXPECT_TRUE(day.contains(QStringLiteral("24:00"))) << day.join(' ').toStdString();

    // The text and CSV exports keep their formats, and the same numbers.
    ExportAs(rig, "ExportText");
    EXPECT_EQ(rig.files.filter, QStringLiteral("Text (*.txt);;All files (*)"));
    QFile text(rig.files.name);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = text.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5 + 180 + 1);
    EXPECT_EQ(lines[0], QByteArray("LMT9 Sample data export\r"));
    EXPECT_EQ(lines[1], QByteArray("Stored at: Wednesday 1 January 2025\r"));
    EXPECT_EQ(lines[3], QByteArray("Date: Sun 9 March 2025\r"));
    EXPECT_EQ(lines[5],
              QByteArray("1080           18:00          70             76             86\r"));
    EXPECT_EQ(lines[65].left(5), QByteArray("1150 ")); // the gap is left out

    rig.files.name = rig.dir.filePath(QStringLiteral("export.csv"));
    ExportAs(rig, "ExportCsv");
    QFile csv(rig.files.name);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = csv.readAll().split('\n');
    ASSERT_EQ(rows.size(), 1 + 180 + 1);
    EXPECT_EQ(rows[0], QByteArray("minute,time,average_dba,peak_dba,limit_dba"));
    EXPECT_EQ(rows[1], QByteArray("1080,18:00,70,76,86"));
    for (int r = 1; r <= 180; ++r)
        EXPECT_EQ(QByteArray(rows[r]).replace(',', ' '), lines[r + 4].simplified()) << r;

    // The pictures: a PNG that loads as the chart, a PDF.
    bool written = false;
    QObject::connect(&rig.Graph(), &SampleGraphWindow::OutputFinished,
                     [&](bool ok) { written = ok; });
    rig.files.name = rig.dir.filePath(QStringLiteral("graph.png"));
    ExportAs(rig, "ExportPng");
    EXPECT_TRUE(written);
    const QImage png(rig.files.name, "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), rig.Graph().ChartView()->grab().size());
    written = false;
    rig.files.name = rig.dir.filePath(QStringLiteral("graph.pdf"));
    ExportAs(rig, "ExportPdf");
    EXPECT_EQ(rig.files.filter, QStringLiteral("PDF (*.pdf);;All files (*)"));
    EXPECT_TRUE(written);
    QFile pdf(rig.files.name);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(5), QByteArray("%PDF-"));
    EXPECT_GT(pdf.size(), 1000);
    // Cancelling the file choice writes nothing.
    written = true;
    rig.files.name.clear();
    rig.files.cancel = true;
    ExportAs(rig, "ExportPng");
    EXPECT_TRUE(written);
    rig.files.cancel = false;

    rig.printer.name = rig.dir.filePath(QStringLiteral("graph-print.pdf"));
    rig.Find<QPushButton>(&rig.Graph(), "PrintGraph")->click();
    EXPECT_TRUE(QFile::exists(rig.printer.name));

    // Closing the graph gives the event log its buttons back.
    rig.Find<QPushButton>(&rig.Graph(), "CloseButton")->click();
    EXPECT_FALSE(rig.Graph().isVisible());
    EXPECT_TRUE(rig.Button(&rig.Log(), "ShowSamples"));
}

TEST(SampleGraphWindow, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFile) {
    EventLogRig rig;
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(rig.Choose(1));
    ASSERT_TRUE(rig.ShowGraph());
    for (const char* format : {"ExportText", "ExportCsv", "ExportPng", "ExportPdf"}) {
        bool written = true;
        auto c = QObject::connect(&rig.Graph(), &SampleGraphWindow::OutputFinished,
                                  [&](bool ok) { written = ok; });
        rig.files.name = rig.dir.filePath(QStringLiteral("missing/folder/out"));
        rig.prompts.Script(Prompts::Ok);
        ExportAs(rig, format);
        QObject::disconnect(c);
        EXPECT_FALSE(written) << format;
        EXPECT_FALSE(QFile::exists(rig.files.name)) << format;
        ASSERT_FALSE(rig.prompts.Log().isEmpty()) << format;
        EXPECT_TRUE(rig.prompts.Log().back().text.startsWith(
            QStringLiteral("The file could not be written: ")))
            << format;
    }
}

// The chart's own zoom out (a right click) and dragging with the right button
// never take the view past the day's ends, and keep its width.
TEST(SampleGraphWindow, ZoomOutAndDraggingStopAtTheDaysEnds) {
    EventLogRig rig;
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(rig.Choose(1));
    ASSERT_TRUE(rig.ShowGraph());
    SampleGraphWindow& graph = rig.Graph();
    auto* x = TimeAxis(graph);
    graph.ZoomTo(20, 23.5);
    graph.Chart()->zoomOut(); // 18.25 to 25.25 would pass midnight
    EXPECT_DOUBLE_EQ(x->max(), 24);
    EXPECT_DOUBLE_EQ(x->min(), 17);
    // The level axis stays as it is: only time zooms.
    auto* y = static_cast<QValueAxis*>(graph.Chart()->axes(Qt::Vertical).front());
    EXPECT_EQ(y->min(), 50);
    EXPECT_EQ(y->max(), 140);

    QWidget* chart = graph.ChartView()->viewport();
    const QPoint middle = chart->rect().center();
    QTest::mouseClick(chart, Qt::RightButton, {}, middle);
    EXPECT_DOUBLE_EQ(x->max(), 24); // 13.5 to 27.5, moved back into the day
    EXPECT_DOUBLE_EQ(x->min(), 10);
    EXPECT_TRUE(graph.ScrollBar()->isEnabled());

    // Dragged to the right: earlier times come into view, until midnight.
    QTest::mousePress(chart, Qt::RightButton, {}, middle);
    QTest::mouseMove(chart, middle + QPoint(60, 0));
    EXPECT_LT(x->max(), 24);
    EXPECT_NEAR(x->max() - x->min(), 14, 1e-6);
    for (int i = 2; i <= 20; ++i)
        QTest::mouseMove(chart, middle + QPoint(i % 2 ? 200 : -40, 0));
    QTest::mouseRelease(chart, Qt::RightButton, {}, middle + QPoint(200, 0));
    for (int i = 0; i < 20; ++i) {
        QTest::mousePress(chart, Qt::RightButton, {}, middle);
        QTest::mouseMove(chart, middle + QPoint(200, 0));
        QTest::mouseRelease(chart, Qt::RightButton, {}, middle + QPoint(200, 0));
    }
    EXPECT_DOUBLE_EQ(x->min(), 0);
    EXPECT_NEAR(x->max(), 14, 1e-6);
    // A drag is not a click: the width stayed.
    for (int i = 0; i < 20; ++i) {
        QTest::mousePress(chart, Qt::MiddleButton, {}, middle);
        QTest::mouseMove(chart, middle - QPoint(200, 0));
        QTest::mouseRelease(chart, Qt::MiddleButton, {}, middle - QPoint(200, 0));
    }
    EXPECT_DOUBLE_EQ(x->max(), 24);
    EXPECT_NEAR(x->min(), 10, 1e-6);

    // Zoomed out as far as it goes: the whole day, and no further.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(chart, Qt::RightButton, {}, middle);
    EXPECT_DOUBLE_EQ(x->min(), 0);
    EXPECT_DOUBLE_EQ(x->max(), 24);
    EXPECT_FALSE(rig.Button(&graph, "Zoom"));
}

// On a small screen the window, its buttons included, opens inside the free
// area.
TEST(SampleGraphWindow, FitsASmallScreen) {
    EventLogRig rig;
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(rig.Choose(1));
    ASSERT_TRUE(rig.ShowGraph());
    SampleGraphWindow& graph = rig.Graph();
    // On the screen it opened on.
    const QRect screen = graph.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(graph.frameGeometry())) << graph.frameGeometry().width();
    const QRect small(100, 50, 800, 520);
    graph.FitToScreen(small);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(small.contains(graph.frameGeometry()));
    for (const char* name : {"Zoom", "PrintGraph", "ExportData", "CloseButton"}) {
        QWidget* button = rig.Find<QPushButton>(&graph, name);
        EXPECT_TRUE(graph.rect().contains(QRect(button->mapTo(&graph, QPoint()), button->size())))
            << name;
    }
}

TEST(EventLogScreenshots, TheEventLogAndTheGraphOfAnEvening) {
    EventLogRig rig;
    test::Screenshots shots(QStringLiteral("lmtclient"));
    ASSERT_TRUE(rig.Open());
    ASSERT_TRUE(rig.Choose(1));
    rig.TocBox()->setCurrentIndex(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(shots.Save(rig.Log(), QStringLiteral("event-log")));
    ASSERT_TRUE(rig.ShowGraph());
    rig.Graph().resize(900, 560);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(shots.Save(rig.Graph(), QStringLiteral("sample-graph")));
    rig.Graph().ZoomTo(17.75, 21.5);
    rig.Graph().ShowReadout(20.0 + 41.0 / 60);
    EXPECT_TRUE(shots.Save(rig.Graph(), QStringLiteral("sample-graph-evening")));
}

} // namespace
