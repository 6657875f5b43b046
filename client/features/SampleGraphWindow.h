#pragma once

#include <features/DialogFileChooser.h>
#include <features/DialogPrintChooser.h>
#include <features/FeatureWindow.h>

#include <core/EventLog.h>
#include <core/LogLoader.h>
#include <core/SampleDay.h>

#include <QLocale>

#include <vector>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QValueAxis;

namespace lmt::client {

// The sample graph of one logged day: the level per minute (average and
// peak), its 15-minute moving average and the limit in force, along the day.
// Zoom by dragging over the chart, "Full view" back; the scroll bar moves a
// zoomed view in quarter hours; the time and level under the mouse show below.
// Prints landscape, exports the data as text or CSV, and saves the chart as a
// PNG or PDF picture.
class SampleGraphWindow : public FeatureWindow {
    Q_OBJECT
public:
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
    void ExportDataClick();
    void ExportCsvClick();
    void ExportImageClick();
    // Shows [from, to] hours as a zoom by the mouse would.
    void ZoomTo(double from, double to);
    // The readout for a point of the chart in hours.
    void ShowReadout(double x);

    void SetLocale(const QLocale& locale) { locale_ = locale; }
    void SetFileChooser(FileChooser* chooser) { files_ = chooser ? chooser : &fileDialogs_; }
    void SetPrintChooser(PrintChooser* chooser) { printer_ = chooser ? chooser : &printDialogs_; }

    LogLoader& Loader() { return loader_; }
    const DayGraph& Graph() const { return graph_; }
    QChart* Chart() const { return chart_; }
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
    void OnScroll(int position);
    void SetReady(bool ready);
    bool Save(const QString& path, const QByteArray& bytes);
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

    QLabel* reading_;
    QProgressBar* progress_;
    QChart* chart_;
    QChartView* view_;
    QValueAxis* axisX_;
    QValueAxis* axisY_;
    QLineSeries* series_[4]{};
    QScrollBar* scroll_;
    QPushButton* zoom_;
    QPushButton* print_;
    QPushButton* export_;
    QPushButton* exportCsv_;
    QPushButton* exportImage_;
    QLabel* timeLabel_;
    QLabel* levelLabel_;
    QLabel* startCaption_;
    QLabel* start_;
    QLabel* stopCaption_;
    QLabel* stop_;
};

} // namespace lmt::client
