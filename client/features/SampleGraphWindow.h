#pragma once

#include <features/DialogFileChooser.h>
#include <features/DialogPrintChooser.h>
#include <features/FeatureWindow.h>

#include <core/EventLog.h>
#include <core/LogLoader.h>
#include <core/SampleDay.h>

#include <QLocale>
#include <QPointF>

#include <algorithm>
#include <vector>

class QAction;
class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QValueAxis;

namespace lmt::client {

class FinishButtons;

// The sample graph of one logged day: the level per minute (average and
// peak), its 15-minute moving average and the limit in force, along the day.
// It opens on the logged hours; "Full view" shows the whole day. Dragging with
// the left button zooms in, a right click zooms out, dragging with the right
// (or middle) button moves along the day, as does the scroll bar; the view
// never leaves the day. Lines break where nothing was logged. The time and
// level under the mouse show below. Prints landscape; one export button
// writes the data as text or CSV or the chart as a PNG or PDF picture.
class SampleGraphWindow : public FeatureWindow {
    Q_OBJECT
public:
    enum class ExportFormat { Text, Csv, Png, Pdf };

    explicit SampleGraphWindow(FeatureContext& context);
    ~SampleGraphWindow() override;

    // Shows the graph and reads the day; nothing for a day without samples.
    void ShowDay(const TocEntry& day, const std::vector<ActivePeriod>& periods,
                 const QString& dayText);
    // While the event log reads another day: the chart and its buttons wait.
    void SetReloading(bool reloading);
    // Closes without asking (the event log closes).
    void CloseSilently();

    void ZoomClick(); // "Full view"
    void PrintGraphClick();
    // One of the export button's choices: asks for a file and writes it.
    void ExportClick(ExportFormat format);
    // Shows [from, to] hours as a zoom by the mouse would.
    void ZoomTo(double from, double to);
    // The readout for a point of the chart in hours.
    void ShowReadout(double x);
    // Sizes and places the window inside a screen's free area.
    void FitToScreen(const QRect& available);

    void SetLocale(const QLocale& locale) { locale_ = locale; }
    void SetFileChooser(FileChooser* chooser) { files_ = chooser ? chooser : &fileDialogs_; }
    void SetPrintChooser(PrintChooser* chooser) { printer_ = chooser ? chooser : &printDialogs_; }

    LogLoader& Loader() { return loader_; }
    const DayGraph& Graph() const { return graph_; }
    QChart* Chart() const { return chart_; }
    QChartView* ChartView() const { return view_; }
    QScrollBar* ScrollBar() const { return scroll_; }

Q_SIGNALS:
    void ReadingChanged(bool reading);
    void Closed();
    // An export, print or picture ran to its end.
    void OutputFinished(bool written);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnLoaded(LogLoader::What what, BlockReader::Result result);
    void UpdateGraph();
    void FullView();
    void OnAxisRange(double min, double max);
    void UpdateTimeLabels();
    void ShowLines(int kind, const std::vector<GraphPoint>& points);
    bool Pan(QEvent* event);
    double DayEnd() const { return std::max(24.0, LargestX()); }
    void OnScroll(int position);
    void SetReady(bool ready);
    bool Save(const QString& path, const QByteArray& bytes);
    void Written(const QString& path, bool ok);
    double LargestX() const { return graph_.lastMinute / 60.0; }

    LogLoader loader_;
    QLocale locale_;
    DialogFileChooser fileDialogs_;
    FileChooser* files_ = &fileDialogs_;
    DialogPrintChooser printDialogs_;
    PrintChooser* printer_ = &printDialogs_;

    TocEntry day_;
    std::vector<ActivePeriod> periods_;
    QString dayText_;
    DayGraph graph_;
    bool silent_ = false;
    bool settingRange_ = false;
    bool shownBefore_ = false;
    bool layingOut_ = false;
    // A drag with the right or middle button moves the view; a right click
    // that did not move zooms out.
    Qt::MouseButton panButton_ = Qt::NoButton;
    QPointF panLast_;
    double panDistance_ = 0;

    QLabel* reading_;
    QProgressBar* progress_;
    QChart* chart_;
    QChartView* view_;
    QCategoryAxis* axisX_;
    QValueAxis* axisY_;
    // The first stretch of each line, in the legend; the further stretches
    // after its breaks are series of their own, out of the legend.
    QLineSeries* series_[4]{};
    std::vector<QLineSeries*> pieces_;
    QScrollBar* scroll_;
    QPushButton* zoom_;
    QPushButton* print_;
    QPushButton* export_;
    FinishButtons* finish_;
    QLabel* timeLabel_;
    QLabel* levelLabel_;
    QLabel* startCaption_;
    QLabel* start_;
    QLabel* stopCaption_;
    QLabel* stop_;
};

} // namespace lmt::client
