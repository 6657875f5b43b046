/*
 * A window that reads the samples of one logged day and draws four lines over hours 0 to 24 at
 * fixed levels. ShowDay starts loader_, and on completion OnLoaded calls UpdateGraph. UpdateGraph
 * builds graph_, splits each line into separate series at its gaps, and opens the view on the
 * logged hours. OnAxisRange keeps the time axis inside the day, and the scroll bar,
 * UpdateTimeLabels and the right or middle drag in Pan all follow it. settingRange_ keeps the axis
 * and the bar from feeding back into each other. The same graph_ and chart view serve the text,
 * CSV, PNG and PDF exports and printing.
 */
#include <features/SampleGraphWindow.h>

#include <features/ChartPicture.h>
#include <features/EventLogTexts.h>
#include <features/FinishButtons.h>
#include <features/PdfOutput.h>
#include <features/UploadTexts.h>

#include <core/ClientCore.h>
#include <core/ClientTexts.h>
#include <core/GraphScroll.h>
#include <core/LogTexts.h>
#include <core/ReportDay.h>
#include <core/WindowFit.h>

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QValueAxis>

#include <cmath>

namespace lmt::client {

namespace {

// These are the fixed limits of the level axis. The handler on axisY_ restores them after any
// change.
constexpr double LevelMin = 50;
constexpr double LevelMax = 140;
// The window's size when nothing keeps it smaller.
constexpr QSize WantedSize(960, 640);
// Room a time label takes on the axis, in pixels.
constexpr double TimeLabelWidth = 64;
// A right press that moves less than this, in pixels, is a click: zoom out.
constexpr double ClickDistance = 4;

// The object names of the four base series, indexed by kind 0 to 3, which is the same index used
// for Looks and series_.
const char* const SeriesNames[4] = {"Series1", "Series2", "Series3", "Series4"};

// Each line its own colour: the limit is not mistaken for the peak.
struct Look {
    QColor colour;
    Qt::PenStyle style;
    double width;
};
// Indexed by kind: 0 is average, 1 peak, 2 moving average and 3 limit, the order in which
// UpdateGraph calls ShowLines.
const Look Looks[4] = {
    {QColor(0x1f, 0x4e, 0xc8), Qt::SolidLine, 1.2}, // average: blue
    {QColor(0xd6, 0x27, 0x28), Qt::SolidLine, 1.2}, // peak: red
    {QColor(0x1a, 0x8a, 0x3a), Qt::SolidLine, 2.0}, // moving average: green
    {QColor(0x7b, 0x3f, 0xb5), Qt::DashLine, 2.0},  // limit: purple
};

// Makes a series of the given kind, owned by the chart and drawn with that kind's pen. The caller
// still has to attach the axes.
QLineSeries* Series(QChart* chart, int kind) {
    auto* s = new QLineSeries(chart);
    s->setObjectName(QString::fromLatin1(SeriesNames[kind]));
    QPen pen(Looks[kind].colour);
    pen.setStyle(Looks[kind].style);
    pen.setWidthF(Looks[kind].width);
    s->setPen(pen);
    s->setUseOpenGL(false);
    chart->addSeries(s);
    return s;
}

// Minutes become hours on the x axis: minute 90 at level 72 becomes the point (1.5, 72).
QList<QPointF> Points(const std::vector<GraphPoint>& points) {
    QList<QPointF> list;
    list.reserve(qsizetype(points.size()));
    for (const GraphPoint& p : points)
        list.append(QPointF(p.minute / 60.0, p.level));
    return list;
}

} // namespace

SampleGraphWindow::SampleGraphWindow(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TSampleGraph"), Qt::Window),
      loader_(context.core, ReadingData::SampleGraph) {
    reading_ = new QLabel(this);
    reading_->setObjectName(QStringLiteral("Label1"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setRange(0, 100);

    // The chart is created without a parent; the QChartView made below takes ownership of it.
    chart_ = new QChart;
    chart_->setObjectName(QStringLiteral("Chart"));
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    // Hours along the day, labelled as clock times at the places
    // UpdateTimeLabels picks for the width in view.
    axisX_ = new QCategoryAxis(chart_);
    // Each label sits on its own value, so a clock time stands under its own minute.
    axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisX_->setRange(0, 24);
    axisY_ = new QValueAxis(chart_);
    axisY_->setRange(LevelMin, LevelMax);
    // Ten ticks over the range 50 to 140 give a grid line every 10 dB.
    axisY_->setTickCount(10);
    axisY_->setLabelFormat(QStringLiteral("%d"));
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    for (int k = 0; k < 4; ++k) {
        series_[k] = Series(chart_, k);
        series_[k]->attachAxis(axisX_);
        series_[k]->attachAxis(axisY_);
    }

    view_ = new QChartView(chart_, this);
    view_->setObjectName(QStringLiteral("Chart1"));
    view_->setRenderHint(QPainter::Antialiasing);
    // The left button draws a horizontal rubber band, which zooms time only; the right and middle
    // buttons go to Pan through the event filter.
    view_->setRubberBand(QChartView::HorizontalRubberBand);
    view_->setMinimumSize(420, 260);
    // Tracking is on so moves arrive without a button pressed, which lets the readout follow the
    // pointer.
    view_->setMouseTracking(true);
    view_->viewport()->setMouseTracking(true);
    // Mouse events arrive at the viewport, not at the view, so the filter is installed there.
    view_->viewport()->installEventFilter(this);

    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setObjectName(QStringLiteral("ScrollBar1"));
    zoom_ = new QPushButton(this);
    zoom_->setObjectName(QStringLiteral("Zoom"));
    print_ = new QPushButton(this);
    print_->setObjectName(QStringLiteral("PrintGraph"));
    // One export button; its menu is the choice of format.
    export_ = new QPushButton(this);
    export_->setObjectName(QStringLiteral("ExportData"));
    auto* formats = new QMenu(export_);
    formats->setObjectName(QStringLiteral("ExportFormats"));
    const struct {
        const char* name;
        const LanguageEntry* text;
        ExportFormat format;
    } choices[] = {{"ExportText", &txt::eventlog::ExportAsText, ExportFormat::Text},
                   {"ExportCsv", &txt::eventlog::ExportAsCsv, ExportFormat::Csv},
                   {"ExportPng", &txt::eventlog::ExportAsPng, ExportFormat::Png},
                   {"ExportPdf", &txt::eventlog::ExportAsPdf, ExportFormat::Pdf}};
    for (const auto& c : choices) {
        QAction* a = formats->addAction(QString());
        a->setObjectName(QString::fromLatin1(c.name));
        captions_.Add(a, *c.text);
        // Each action captures its own format, so all four share ExportClick.
        connect(a, &QAction::triggered, this, [this, f = c.format] { ExportClick(f); });
    }
    export_->setMenu(formats);
    timeLabel_ = new QLabel(this);
    timeLabel_->setObjectName(QStringLiteral("TimeLabel"));
    levelLabel_ = new QLabel(this);
    levelLabel_->setObjectName(QStringLiteral("LevelLabel"));
    // Room for "23:59" and "140 dBA", so the row does not jump as the mouse moves.
    timeLabel_->setMinimumWidth(
        timeLabel_->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 8);
    levelLabel_->setMinimumWidth(
        levelLabel_->fontMetrics().horizontalAdvance(QStringLiteral("140 dBA")) + 8);
    startCaption_ = new QLabel(this);
    startCaption_->setObjectName(QStringLiteral("StartAdresLabel"));
    start_ = new QLabel(this);
    start_->setObjectName(QStringLiteral("StartAdres"));
    stopCaption_ = new QLabel(this);
    stopCaption_->setObjectName(QStringLiteral("StopAdresLabel"));
    stop_ = new QLabel(this);
    stop_->setObjectName(QStringLiteral("StopAdres"));
    finish_ = new FinishButtons(this, captions_, ctx_.Language());

    auto* readingRow = new QHBoxLayout;
    readingRow->addWidget(reading_);
    readingRow->addWidget(progress_, 1);
    // Under the chart: the readout at the left, the addresses (service mode) at the right.
    auto* readoutRow = new QHBoxLayout;
    readoutRow->addWidget(timeLabel_);
    readoutRow->addWidget(levelLabel_);
    readoutRow->addStretch();
    // The address labels are always in the row; showEvent hides them outside service mode.
    for (QWidget* w : {startCaption_, start_, stopCaption_, stop_})
        readoutRow->addWidget(w);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(zoom_), static_cast<QWidget*>(print_),
                       static_cast<QWidget*>(export_)})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(finish_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(readingRow);
    layout->addWidget(view_, 1);
    layout->addWidget(scroll_);
    layout->addLayout(readoutRow);
    layout->addLayout(buttons);

    Caption(this, txt::eventlog::GraphCaption);
    Caption(reading_, txt::ReadingData);
    Caption(zoom_, txt::eventlog::FullView);
    Caption(print_, txt::eventlog::PrintGraph);
    Caption(export_, txt::eventlog::ExportData);
    Caption(startCaption_, txt::eventlog::StartAddress);
    Caption(stopCaption_, txt::eventlog::StopAddress);
    // The day in the title is written again in the new language.
    captions_.OnLanguage([this](int language) {
        if (day_.date.isValid())
            chart_->setTitle(LongDateText(day_.date, LocaleForLanguage(language, locale_)));
    });
    captions_.Add([this](const QString& t) { view_->setToolTip(t); }, txt::eventlog::ChartHint);
    captions_.Add([this](const QString& t) { axisY_->setTitleText(t); }, txt::eventlog::AxisLevel);
    captions_.Add([this](const QString& t) { axisX_->setTitleText(t); }, txt::eventlog::AxisTime);
    captions_.Add([this](const QString& t) { series_[0]->setName(t); },
                  txt::eventlog::MicrophoneDba);
    captions_.Add([this](const QString& t) { series_[1]->setName(t); },
                  txt::eventlog::MicrophonePeak);
    captions_.Add([this](const QString& t) { series_[2]->setName(t); },
                  txt::eventlog::MovingAverage);
    captions_.Add([this](const QString& t) { series_[3]->setName(t); }, txt::eventlog::Limit);
    // The texts are applied now, and later language changes go through the same captions_.
    captions_.Apply(ctx_.Language());

    auto setPanel = [this](bool visible) {
        reading_->setVisible(visible);
        progress_->setVisible(visible);
    };
    setPanel(false);
    // The reading label and progress bar are shown only while the reader asks for its panel.
    connect(&loader_.Reader().Reading(), &ReadingData::PanelVisibilityChanged, this, setPanel);
    connect(&loader_.Reader().Reading(), &ReadingData::CloseRequested, this, &QWidget::close);
    connect(&loader_, &LogLoader::ProgressChanged, progress_, &QProgressBar::setValue);
    connect(&loader_, &LogLoader::Finished, this, &SampleGraphWindow::OnLoaded);
    // QCategoryAxis inherits rangeChanged from QValueAxis, and that signal catches every change of
    // the time range.
    connect(axisX_, &QValueAxis::rangeChanged, this, &SampleGraphWindow::OnAxisRange);
    // Only time zooms and moves: the chart's own zoom out would widen the levels too.
    connect(axisY_, &QValueAxis::rangeChanged, this, [this](double min, double max) {
        // An exact comparison is enough because the wanted values come from the same constants.
        if (min != LevelMin || max != LevelMax)
            axisY_->setRange(LevelMin, LevelMax);
    });
    // A new plot area width changes how many time labels fit.
    connect(chart_, &QChart::plotAreaChanged, this, &SampleGraphWindow::UpdateTimeLabels);
    connect(scroll_, &QScrollBar::valueChanged, this, &SampleGraphWindow::OnScroll);
    connect(zoom_, &QPushButton::clicked, this, &SampleGraphWindow::ZoomClick);
    connect(print_, &QPushButton::clicked, this, &SampleGraphWindow::PrintGraphClick);
    // The window starts with nothing to show: the outputs are disabled and the whole day is in
    // view.
    SetReady(false);
    FullView();
    UpdateTimeLabels();
}

SampleGraphWindow::~SampleGraphWindow() = default;

void SampleGraphWindow::showEvent(QShowEvent* event) {
    FeatureWindow::showEvent(event);
    // Service mode is checked again at every show.
    const bool service = ctx_.core.ServiceMode();
    for (QLabel* l : {startCaption_, start_, stopCaption_, stop_})
        l->setVisible(service);
}

// zoom_ is only ever disabled here; OnLoaded and OnAxisRange enable it when less than the whole
// day is in view.
void SampleGraphWindow::SetReady(bool ready) {
    view_->setEnabled(ready);
    print_->setEnabled(ready);
    export_->setEnabled(ready);
    if (!ready)
        zoom_->setEnabled(false);
}

void SampleGraphWindow::SetReloading(bool reloading) {
    // A hidden window is left alone. When reloading ends, the chart is enabled again only if this
    // window's own read is not running.
    if (!isVisible())
        return;
    SetReady(!reloading && !loader_.Running());
}

void SampleGraphWindow::FitToScreen(const QRect& available) {
    // The desktop's frame is known once the window was shown; before that a
    // title bar and borders of a generous width are kept free around it.
    const int border = 8;
    // Once the window has been shown, the frame is the difference between frameGeometry and
    // geometry on each side.
    const QMargins frame =
        shownBefore_ ? QMargins(geometry().left() - frameGeometry().left(),
                                geometry().top() - frameGeometry().top(),
                                frameGeometry().right() - geometry().right(),
                                frameGeometry().bottom() - geometry().bottom())
                     : QMargins(border, border + style()->pixelMetric(QStyle::PM_TitleBarHeight),
                                border, border);
    QRect wanted = geometry();
    // On the first show, WantedSize is centred on the available area; on later shows the current
    // geometry is kept and only refitted.
    if (!shownBefore_) {
        wanted.setSize(WantedSize);
        wanted.moveCenter(available.center());
    }
    // The least size passed to FitWindow is the larger of the layout's hint and the minimum size.
    setGeometry(FitWindow(wanted, minimumSizeHint().expandedTo(minimumSize()), frame, available));
}

void SampleGraphWindow::ShowDay(const TocEntry& day, const std::vector<ActivePeriod>& periods,
                                const QString& dayText) {
    // A day without samples or without active periods opens nothing, not even the window.
    if (day.sampleCount == 0 || periods.empty())
        return;
    day_ = day;
    periods_ = periods;
    dayText_ = dayText;
    // The window is sized only when it is hidden; shownBefore_ then makes FitToScreen use the real
    // frame.
    if (!isVisible()) {
        if (const QScreen* s = screen())
            FitToScreen(s->availableGeometry());
        show();
        shownBefore_ = true;
    }
    raise();
    SetReady(false);
    progress_->setValue(0);
    // The first and last sample reads, counted from the first period's pointer over the day's
    // sample count, give the addresses shown in service mode.
    const auto reads = SampleReads(periods.front().pointer, day.sampleCount);
    start_->setText(QString::number(reads.front().address));
    stop_->setText(QString::number(reads.back().address));
    // ReadingChanged(true) is matched by ReadingChanged(false) in OnLoaded or in closeEvent.
    Q_EMIT ReadingChanged(true);
    loader_.LoadSamples(day, periods);
}

void SampleGraphWindow::OnLoaded(LogLoader::What what, BlockReader::Result result) {
    // Loads of other kinds are not meant for this window.
    if (what != LogLoader::What::Samples)
        return;
    // The reading state ends for listeners even when the result is not drawn.
    Q_EMIT ReadingChanged(false);
    // After a lost read, or when the window is hidden, the chart stays disabled; every other
    // result is drawn.
    if (!isVisible() || result == BlockReader::Result::Lost)
        return;
    UpdateGraph();
    SetReady(true);
    // UpdateGraph may already have zoomed to the logged hours, and in that case Zoom offers the
    // full day.
    zoom_->setEnabled(axisX_->min() > 0 || axisX_->max() < 24);
}

void SampleGraphWindow::ShowLines(int kind, const std::vector<GraphPoint>& points) {
    // The first run refills the kind's own series, which carries the legend entry. Each further
    // run gets a new series with the same look and a hidden legend marker, and is kept in pieces_
    // so the next UpdateGraph can remove it. Three runs therefore give three series but only one
    // legend entry, and no runs leave the base series empty.
    const auto runs = LineRuns(points);
    series_[kind]->replace(runs.empty() ? QList<QPointF>() : Points(runs.front()));
    for (size_t r = 1; r < runs.size(); ++r) {
        QLineSeries* piece = Series(chart_, kind);
        piece->replace(Points(runs[r]));
        piece->attachAxis(axisX_);
        piece->attachAxis(axisY_);
        for (QLegendMarker* m : chart_->legend()->markers(piece))
            m->setVisible(false);
        pieces_.push_back(piece);
    }
}

void SampleGraphWindow::UpdateGraph() {
    // graph_ also feeds the readout and the exports, so it is rebuilt before any series.
    graph_ = DrawDay(loader_.Samples().Samples(), periods_, loader_.Limits());
    // Only the extra pieces of the previous day are deleted; the four base series are kept and
    // refilled.
    for (QLineSeries* piece : pieces_) {
        chart_->removeSeries(piece);
        delete piece;
    }
    pieces_.clear();
    // The lines break where the limiter was off: its gap points are not drawn.
    ShowLines(0, graph_.average);
    ShowLines(1, graph_.peak);
    ShowLines(2, graph_.moving);
    // The limit is always one series, with no breaks.
    series_[3]->replace(Points(graph_.limit));
    chart_->setTitle(LongDateText(day_.date, LocaleForLanguage(ctx_.Language(), locale_)));
    // The inconsistency warning appears only in service mode.
    if (graph_.inconsistent && ctx_.core.ServiceMode())
        ctx_.prompts.Warning(Text(txt::eventlog::DebugWarning), Text(txt::eventlog::Inconsistency));
    // The day opens on its logged hours; "Full view" gives the whole day.
    FullView();
    // When the logged hours do not fill the day, for example 8 to 17.5, the view zooms to them,
    // and OnAxisRange then sets up the bar and the Zoom button.
    const auto [from, to] = LoggedHours(graph_);
    if (from > 0 || to < 24)
        ZoomTo(from, to);
}

void SampleGraphWindow::FullView() {
    // settingRange_ makes OnAxisRange skip its bar update and makes OnScroll ignore the setValue
    // calls below.
    settingRange_ = true;
    axisX_->setRange(0, 24);
    axisY_->setRange(LevelMin, LevelMax);
    const ScrollRange r = FullViewScroll(DayEnd());
    scroll_->setRange(r.minimum, r.maximum);
    scroll_->setPageStep(r.pageStep);
    scroll_->setValue(r.position);
    // In full view there is nothing to scroll and nothing to zoom back to.
    scroll_->setEnabled(false);
    zoom_->setEnabled(false);
    settingRange_ = false;
    UpdateTimeLabels();
}

void SampleGraphWindow::ZoomClick() {
    FullView();
}

void SampleGraphWindow::ZoomTo(double from, double to) {
    // OnAxisRange clamps this range to the day and updates the bar and the buttons.
    axisX_->setRange(from, to);
}

void SampleGraphWindow::OnAxisRange(double min, double max) {
    // Whatever moved the view (a zoom out, a drag, the scroll bar), it stays
    // inside the day; the clamped range comes back here.
    const auto [from, to] = ClampToDay(min, max, DayEnd());
    // The 1e-9 tolerance keeps rounding from causing an endless clamp loop. The clamped range
    // calls this slot again with values that are already inside the day.
    if (std::abs(from - min) > 1e-9 || std::abs(to - max) > 1e-9) {
        axisX_->setRange(from, to);
        return;
    }
    UpdateTimeLabels();
    // A range set by FullView or OnScroll already comes with a matching bar.
    if (settingRange_)
        return;
    // A zoom by the mouse (or the scroll bar's own move): the bar follows.
    const ScrollRange r = ZoomScroll(min, max, DayEnd());
    settingRange_ = true;
    scroll_->setRange(r.minimum, r.maximum);
    scroll_->setPageStep(r.pageStep);
    scroll_->setValue(r.position);
    settingRange_ = false;
    // The bar scrolls only when less than the day is in view. Zoom becomes available once either
    // end is off 0 or 24.
    scroll_->setEnabled(max - min < DayEnd() - 1e-9);
    zoom_->setEnabled(min > 1e-9 || max < 24 - 1e-9);
}

void SampleGraphWindow::UpdateTimeLabels() {
    // One label fits per 64 pixels, with at least two: a plot area 640 pixels wide gives room for
    // 10 labels.
    const int room = std::max(2, int(chart_->plotArea().width() / TimeLabelWidth));
    for (const QString& label : axisX_->categoriesLabels())
        axisX_->remove(label);
    // Every old label is removed first, and the categories then start at the left edge of the
    // view.
    axisX_->setStartValue(axisX_->min());
    // TimeTicks returns minutes, and each minute is placed at its hour value; minute 630 is
    // labelled at 10.5.
    for (int minute : TimeTicks(axisX_->min(), axisX_->max(), room))
        axisX_->append(ClockText(minute), minute / 60.0);
    // The axis takes its new labels at the chart's next layout; done now, so
    // a picture or print made right after a zoom never shows the old ones.
    if (!layingOut_ && chart_->layout()) {
        layingOut_ = true;
        chart_->layout()->activate();
        layingOut_ = false;
    }
}

void SampleGraphWindow::OnScroll(int position) {
    // A bar move made by code, or by a disabled bar, does not move the axis.
    if (settingRange_ || !scroll_->isEnabled())
        return;
    const auto [from, to] =
        ScrolledRange(position, scroll_->pageStep(), axisX_->min(), axisX_->max(), DayEnd());
    // The flag keeps OnAxisRange from writing back to the bar that caused this move.
    settingRange_ = true;
    axisX_->setRange(from, to);
    settingRange_ = false;
}

void SampleGraphWindow::ShowReadout(double x) {
    // When ReadoutAt has no value for the time, both labels are cleared.
    const auto r = ReadoutAt(x, axisX_->min(), axisX_->max(), graph_, ctx_.Language());
    timeLabel_->setText(r ? r->time : QString());
    levelLabel_->setText(r ? r->level : QString());
}

bool SampleGraphWindow::Pan(QEvent* event) {
    // The cast is used only in the mouse cases; every other event type returns false.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The left button stays with the view's rubber band.
        if (mouse->button() != Qt::RightButton && mouse->button() != Qt::MiddleButton)
            return false;
        // The pressed button is remembered so that only its own release ends the pan.
        panButton_ = mouse->button();
        panLast_ = mouse->position();
        panDistance_ = 0;
        return true;
    case QEvent::MouseMove:
        if (panButton_ == Qt::NoButton)
            return false;
        // Moves in both directions add to the distance, so a jitter back and forth still counts.
        panDistance_ += std::abs(mouse->position().x() - panLast_.x());
        // The day follows the mouse: dragging to the right shows earlier times.
        chart_->scroll(panLast_.x() - mouse->position().x(), 0);
        panLast_ = mouse->position();
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() != panButton_)
            return false;
        // A right press that stays within 4 pixels is a click and zooms out, which OnAxisRange
        // then clamps to the day. A longer right drag, or any middle drag, only pans.
        if (panButton_ == Qt::RightButton && panDistance_ < ClickDistance)
            chart_->zoomOut();
        panButton_ = Qt::NoButton;
        return true;
    default:
        return false;
    }
}

bool SampleGraphWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            // The pointer is mapped through the first series to find its time in hours. This runs
            // on every move, before the pan handling.
            ShowReadout(chart_->mapToValue(move->position(), series_[0]).x());
        }
        // The chart view's own rubber band keeps the left button.
        if (Pan(event))
            return true;
    }
    return FeatureWindow::eventFilter(watched, event);
}

void SampleGraphWindow::Written(const QString& path, bool ok) {
    // A failed write is reported with its path; listeners get the result either way.
    if (!ok)
        ctx_.prompts.Error(Text(txt::Error), Text(txt::eventlog::SaveFailed) + path);
    Q_EMIT OutputFinished(ok);
}

bool SampleGraphWindow::Save(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // All bytes must be written and the commit must succeed. QSaveFile replaces the file only on
    // commit, so a failure leaves an existing file as it was.
    const bool ok =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    Written(path, ok);
    return ok;
}

void SampleGraphWindow::ExportClick(ExportFormat format) {
    struct Kind {
        const char* proposed;
        const char* pattern;
        const char* name; // the same in every language, or:
        const LanguageEntry* translated;
    };
    // The table is indexed by int(format), so its entries must follow the order of ExportFormat:
    // Text, Csv, Png, Pdf.
    static const Kind kinds[] = {{"LMT9Samples.txt", "*.txt", nullptr, &txt::eventlog::TextKind},
                                 {"LMT9Samples.csv", "*.csv", "CSV", nullptr},
                                 {"LMT9Graph.png", "*.png", "PNG", nullptr},
                                 {"LMT9Graph.pdf", "*.pdf", "PDF", nullptr}};
    const Kind& kind = kinds[int(format)];
    // This yields a filter such as "CSV (*.csv);;" followed by the all-files entry.
    const QString filter =
        (kind.translated ? Text(*kind.translated) : QString::fromLatin1(kind.name)) +
        QStringLiteral(" (%1);;").arg(QLatin1String(kind.pattern)) + Text(txt::eventlog::AllFiles);
    const auto path = files_->SaveFileName(this, QString::fromLatin1(kind.proposed), filter);
    // Without a path the user cancelled: nothing is written and no OutputFinished is emitted.
    if (!path)
        return;
    switch (format) {
    case ExportFormat::Text: {
        const int language = ctx_.Language();
        // The text header is in the current language: the export title, the stored-at line with
        // today's date, the day's own text, and the column names.
        const ExportHeader header{
            SetLanguage(txt::log::SampleExport, language),
            SetLanguage(txt::log::StoredAt, language) +
                LongDateText(ctx_.clock.Now().date(), LocaleForLanguage(language, locale_)),
            SetLanguage(txt::log::Date, language) + dayText_, ExportColumns(language)};
        Save(*path, ExportText(header, ExportRows(graph_)));
        break;
    }
    case ExportFormat::Csv:
        Save(*path, CsvText(ExportRows(graph_)));
        break;
    case ExportFormat::Png:
        // The picture outputs report the helper's own success through Written.
        Written(*path, SaveChartPng(*view_, *path));
        break;
    case ExportFormat::Pdf:
        // The PDF is one A4 landscape page with margins of 10 points.
        Written(*path, SaveChartPdf(*view_, *path,
                                    QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                                QMarginsF(10, 10, 10, 10))));
        break;
    }
}

void SampleGraphWindow::PrintGraphClick() {
    QPrinter printer(QPrinter::HighResolution);
    // Landscape is set before the dialog as its default, and again afterwards, so the graph is
    // always printed in landscape even if the dialog changed it.
    printer.setPageOrientation(QPageLayout::Landscape);
    // Cancelling the printer choice still ends with OutputFinished(false).
    if (!printer_->ChoosePrinter(printer, this)) {
        Q_EMIT OutputFinished(false);
        return;
    }
    printer.setPageOrientation(QPageLayout::Landscape);
    Q_EMIT OutputFinished(
        PrintOrSavePdf(printer, [this](QPagedPaintDevice& page) { RenderChart(*view_, page); }));
}

void SampleGraphWindow::CloseSilently() {
    // silent_ skips the question in closeEvent for closes made by code, and it is reset right
    // after close returns.
    silent_ = true;
    close();
    silent_ = false;
}

void SampleGraphWindow::closeEvent(QCloseEvent* event) {
    // The event stays ignored until the user agrees, so answering No keeps both the window and the
    // read.
    event->ignore();
    if (!silent_ && loader_.Running() && !ctx_.core.Watchdog().ReadAbort()) {
        if (!ctx_.prompts.YesNo(Text(txt::upload::DownloadingInProgress),
                                Text(txt::upload::AbortTransmission)))
            return;
    }
    const bool wasReading = loader_.Running();
    loader_.Stop();
    if (wasReading)
        Q_EMIT ReadingChanged(false);
    event->accept();
    // The window is hidden rather than destroyed, and it is kept for the next ShowDay.
    hide();
    Q_EMIT Closed();
}

} // namespace lmt::client
