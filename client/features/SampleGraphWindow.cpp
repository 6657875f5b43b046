#include <features/SampleGraphWindow.h>

#include <features/EventLogTexts.h>
#include <features/UploadTexts.h>

#include <core/ClientCore.h>
#include <core/ClientTexts.h>
#include <core/GraphScroll.h>
#include <core/LogTexts.h>

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QValueAxis>

#include <cmath>

namespace lmt::client {

namespace {

constexpr double LevelMin = 50;
constexpr double LevelMax = 140;

QLineSeries* Series(QChart* chart, const char* name, const QColor& colour, Qt::PenStyle style) {
    auto* s = new QLineSeries(chart);
    s->setObjectName(QString::fromLatin1(name));
    QPen pen(colour);
    pen.setStyle(style);
    pen.setWidthF(1.2);
    s->setPen(pen);
    s->setUseOpenGL(false);
    chart->addSeries(s);
    return s;
}

QList<QPointF> Points(const std::vector<GraphPoint>& points) {
    QList<QPointF> list;
    list.reserve(qsizetype(points.size()));
    for (const GraphPoint& p : points)
        list.append(QPointF(p.minute / 60.0, p.level));
    return list;
}

// Draws the chart onto a page, scaled to fit and centred.
void Render(QChartView* view, QPaintDevice& device) {
    QPainter painter(&device);
    const QRect page = painter.viewport();
    QSize size = view->size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    view->render(&painter, QRectF(QPointF((page.width() - size.width()) / 2.0, 0), size));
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

    chart_ = new QChart;
    chart_->setObjectName(QStringLiteral("Chart"));
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    axisX_ = new QValueAxis(chart_);
    axisX_->setRange(0, 24);
    // A label at every whole hour, also when zoomed.
    axisX_->setTickType(QValueAxis::TicksDynamic);
    axisX_->setTickAnchor(0);
    axisX_->setTickInterval(1);
    axisX_->setLabelFormat(QStringLiteral("%.0f"));
    axisY_ = new QValueAxis(chart_);
    axisY_->setRange(LevelMin, LevelMax);
    axisY_->setTickCount(10);
    axisY_->setLabelFormat(QStringLiteral("%d"));
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    series_[0] = Series(chart_, "Series1", Qt::blue, Qt::SolidLine);
    series_[1] = Series(chart_, "Series2", Qt::red, Qt::SolidLine);
    series_[2] = Series(chart_, "Series3", Qt::blue, Qt::DotLine);
    series_[3] = Series(chart_, "Series4", Qt::red, Qt::DashDotLine);
    for (QLineSeries* s : series_) {
        s->attachAxis(axisX_);
        s->attachAxis(axisY_);
    }
    // The moving average and the limit are not in the legend.
    for (int k : {2, 3})
        for (QLegendMarker* m : chart_->legend()->markers(series_[k]))
            m->setVisible(false);

    view_ = new QChartView(chart_, this);
    view_->setObjectName(QStringLiteral("Chart1"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setRubberBand(QChartView::HorizontalRubberBand);
    view_->setMinimumSize(720, 400);
    view_->setMouseTracking(true);
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);

    scroll_ = new QScrollBar(Qt::Horizontal, this);
    scroll_->setObjectName(QStringLiteral("ScrollBar1"));
    zoom_ = new QPushButton(this);
    zoom_->setObjectName(QStringLiteral("Zoom"));
    print_ = new QPushButton(this);
    print_->setObjectName(QStringLiteral("PrintGraph"));
    export_ = new QPushButton(this);
    export_->setObjectName(QStringLiteral("ExportData"));
    exportCsv_ = new QPushButton(this);
    exportCsv_->setObjectName(QStringLiteral("ExportCsv"));
    exportImage_ = new QPushButton(this);
    exportImage_->setObjectName(QStringLiteral("ExportImage"));
    timeLabel_ = new QLabel(this);
    timeLabel_->setObjectName(QStringLiteral("TimeLabel"));
    timeLabel_->setMinimumWidth(50);
    levelLabel_ = new QLabel(this);
    levelLabel_->setObjectName(QStringLiteral("LevelLabel"));
    levelLabel_->setMinimumWidth(60);
    startCaption_ = new QLabel(this);
    startCaption_->setObjectName(QStringLiteral("StartAdresLabel"));
    start_ = new QLabel(this);
    start_->setObjectName(QStringLiteral("StartAdres"));
    stopCaption_ = new QLabel(this);
    stopCaption_->setObjectName(QStringLiteral("StopAdresLabel"));
    stop_ = new QLabel(this);
    stop_->setObjectName(QStringLiteral("StopAdres"));

    auto* readingRow = new QHBoxLayout;
    readingRow->addWidget(reading_);
    readingRow->addWidget(progress_, 1);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(zoom_), static_cast<QWidget*>(print_),
                       static_cast<QWidget*>(export_), static_cast<QWidget*>(exportCsv_),
                       static_cast<QWidget*>(exportImage_)})
        buttons->addWidget(w);
    buttons->addStretch();
    for (QWidget* w : {startCaption_, start_, stopCaption_, stop_})
        buttons->addWidget(w);
    buttons->addWidget(timeLabel_);
    buttons->addWidget(levelLabel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(readingRow);
    layout->addWidget(view_, 1);
    layout->addWidget(scroll_);
    layout->addLayout(buttons);

    Caption(this, txt::eventlog::GraphCaption);
    Caption(reading_, txt::ReadingData);
    Caption(zoom_, txt::eventlog::FullView);
    Caption(print_, txt::eventlog::PrintGraph);
    Caption(export_, txt::eventlog::ExportData);
    Caption(exportCsv_, txt::eventlog::ExportCsv);
    Caption(exportImage_, txt::eventlog::ExportImage);
    Caption(startCaption_, txt::eventlog::StartAddress);
    Caption(stopCaption_, txt::eventlog::StopAddress);
    // The day in the title is written again in the new language.
    captions_.OnLanguage([this](int language) {
        if (day_.date.isValid())
            chart_->setTitle(LongDateText(day_.date, LocaleForLanguage(language, locale_)));
    });
    captions_.Add([this](const QString& t) { axisY_->setTitleText(t); }, txt::eventlog::AxisLevel);
    captions_.Add([this](const QString& t) { axisX_->setTitleText(t); }, txt::eventlog::AxisTime);
    captions_.Add([this](const QString& t) { series_[0]->setName(t); },
                  txt::eventlog::MicrophoneDba);
    captions_.Add([this](const QString& t) { series_[1]->setName(t); },
                  txt::eventlog::MicrophonePeak);
    captions_.Add([this](const QString& t) { series_[2]->setName(t); }, txt::eventlog::Average);
    captions_.Add([this](const QString& t) { series_[3]->setName(t); }, txt::eventlog::Threshold);
    captions_.Apply(ctx_.Language());

    auto setPanel = [this](bool visible) {
        reading_->setVisible(visible);
        progress_->setVisible(visible);
    };
    setPanel(false);
    connect(&loader_.Reader().Reading(), &ReadingData::PanelVisibilityChanged, this, setPanel);
    connect(&loader_.Reader().Reading(), &ReadingData::CloseRequested, this, &QWidget::close);
    connect(&loader_, &LogLoader::ProgressChanged, progress_, &QProgressBar::setValue);
    connect(&loader_, &LogLoader::Finished, this, &SampleGraphWindow::OnLoaded);
    connect(axisX_, &QValueAxis::rangeChanged, this, &SampleGraphWindow::OnAxisRange);
    connect(scroll_, &QScrollBar::valueChanged, this, &SampleGraphWindow::OnScroll);
    connect(zoom_, &QPushButton::clicked, this, &SampleGraphWindow::ZoomClick);
    connect(print_, &QPushButton::clicked, this, &SampleGraphWindow::PrintGraphClick);
    connect(export_, &QPushButton::clicked, this, &SampleGraphWindow::ExportDataClick);
    connect(exportCsv_, &QPushButton::clicked, this, &SampleGraphWindow::ExportCsvClick);
    connect(exportImage_, &QPushButton::clicked, this, &SampleGraphWindow::ExportImageClick);
    SetReady(false);
    FullView();
}

SampleGraphWindow::~SampleGraphWindow() = default;

void SampleGraphWindow::showEvent(QShowEvent* event) {
    FeatureWindow::showEvent(event);
    const bool service = ctx_.core.ServiceMode();
    for (QLabel* l : {startCaption_, start_, stopCaption_, stop_})
        l->setVisible(service);
}

void SampleGraphWindow::SetReady(bool ready) {
    view_->setEnabled(ready);
    print_->setEnabled(ready);
    export_->setEnabled(ready);
    exportCsv_->setEnabled(ready);
    exportImage_->setEnabled(ready);
    if (!ready)
        zoom_->setEnabled(false);
}

void SampleGraphWindow::SetReloading(bool reloading) {
    if (!isVisible())
        return;
    SetReady(!reloading && !loader_.Running());
}

void SampleGraphWindow::ShowDay(const TocEntry& day, const std::vector<ActivePeriod>& periods,
                                const QString& dayText) {
    if (day.sampleCount == 0 || periods.empty())
        return;
    day_ = day;
    periods_ = periods;
    dayText_ = dayText;
    if (!isVisible())
        show();
    raise();
    SetReady(false);
    progress_->setValue(0);
    const auto reads = SampleReads(periods.front().pointer, day.sampleCount);
    start_->setText(QString::number(reads.front().address));
    stop_->setText(QString::number(reads.back().address));
    Q_EMIT ReadingChanged(true);
    loader_.LoadSamples(day, periods);
}

void SampleGraphWindow::OnLoaded(LogLoader::What what, BlockReader::Result result) {
    if (what != LogLoader::What::Samples)
        return;
    Q_EMIT ReadingChanged(false);
    if (!isVisible() || result == BlockReader::Result::Lost)
        return;
    UpdateGraph();
    SetReady(true);
    zoom_->setEnabled(false);
}

void SampleGraphWindow::UpdateGraph() {
    graph_ = DrawDay(loader_.Samples().Samples(), periods_, loader_.Limits());
    series_[0]->replace(Points(graph_.average));
    series_[1]->replace(Points(graph_.peak));
    series_[2]->replace(Points(graph_.moving));
    series_[3]->replace(Points(graph_.limit));
    chart_->setTitle(LongDateText(day_.date, LocaleForLanguage(ctx_.Language(), locale_)));
    if (graph_.inconsistent && ctx_.core.ServiceMode())
        ctx_.prompts.Warning(Text(txt::eventlog::DebugWarning), Text(txt::eventlog::Inconsistency));
    FullView();
}

void SampleGraphWindow::FullView() {
    settingRange_ = true;
    axisX_->setRange(0, 24);
    axisY_->setRange(LevelMin, LevelMax);
    const ScrollRange r = FullViewScroll(std::max(24.0, LargestX()));
    scroll_->setRange(r.minimum, r.maximum);
    scroll_->setPageStep(r.pageStep);
    scroll_->setValue(r.position);
    scroll_->setEnabled(false);
    zoom_->setEnabled(false);
    settingRange_ = false;
}

void SampleGraphWindow::ZoomClick() {
    FullView();
}

void SampleGraphWindow::ZoomTo(double from, double to) {
    axisX_->setRange(from, to);
}

void SampleGraphWindow::OnAxisRange(double min, double max) {
    if (settingRange_)
        return;
    // A zoom by the mouse (or the scroll bar's own move): the bar follows.
    const ScrollRange r = ZoomScroll(min, max, std::max(24.0, LargestX()));
    settingRange_ = true;
    scroll_->setRange(r.minimum, r.maximum);
    scroll_->setPageStep(r.pageStep);
    scroll_->setValue(r.position);
    settingRange_ = false;
    scroll_->setEnabled(true);
    zoom_->setEnabled(true);
    // The level axis stays as it is: only time zooms.
    if (axisY_->min() != LevelMin || axisY_->max() != LevelMax)
        axisY_->setRange(LevelMin, LevelMax);
}

void SampleGraphWindow::OnScroll(int position) {
    if (settingRange_ || !scroll_->isEnabled())
        return;
    const auto [from, to] = ScrolledRange(position, scroll_->pageStep(), axisX_->min(),
                                          axisX_->max(), std::max(24.0, LargestX()));
    settingRange_ = true;
    axisX_->setRange(from, to);
    settingRange_ = false;
}

void SampleGraphWindow::ShowReadout(double x) {
    const auto r = ReadoutAt(x, axisX_->min(), axisX_->max(), graph_);
    timeLabel_->setText(r ? r->time : QString());
    levelLabel_->setText(r ? r->level : QString());
}

bool SampleGraphWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        ShowReadout(chart_->mapToValue(move->position(), series_[0]).x());
    }
    return FeatureWindow::eventFilter(watched, event);
}

bool SampleGraphWindow::Save(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    const bool ok =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok)
        ctx_.prompts.Error(Text(txt::Error), Text(txt::eventlog::SaveFailed) + path);
    Q_EMIT OutputFinished(ok);
    return ok;
}

void SampleGraphWindow::ExportDataClick() {
    const auto path = files_->SaveFileName(this, QStringLiteral("LMT9Samples.txt"),
                                           Text(txt::eventlog::TextFiles));
    if (!path)
        return;
    const ExportHeader header{
        SetLanguage(txt::log::SampleExport, ctx_.Language()),
        SetLanguage(txt::log::StoredAt, ctx_.Language()) +
            LongDateText(ctx_.clock.Now().date(), LocaleForLanguage(ctx_.Language(), locale_)),
        SetLanguage(txt::log::Date, ctx_.Language()) + dayText_, ExportColumns(ctx_.Language())};
    Save(*path, ExportText(header, ExportRows(graph_)));
}

void SampleGraphWindow::ExportCsvClick() {
    const auto path = files_->SaveFileName(this, QStringLiteral("LMT9Samples.csv"),
                                           Text(txt::eventlog::CsvFiles));
    if (path)
        Save(*path, CsvText(ExportRows(graph_)));
}

void SampleGraphWindow::ExportImageClick() {
    const auto path = files_->SaveFileName(this, QStringLiteral("LMT9Graph.png"),
                                           QStringLiteral("PNG (*.png);;PDF (*.pdf)"));
    if (!path)
        return;
    if (path->endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        QSaveFile file(*path);
        bool ok = file.open(QIODevice::WriteOnly);
        if (ok) {
            QPdfWriter pdf(&file);
            pdf.setPageOrientation(QPageLayout::Landscape);
            Render(view_, pdf);
        }
        ok = ok && file.commit();
        if (!ok)
            ctx_.prompts.Error(Text(txt::Error), Text(txt::eventlog::SaveFailed) + *path);
        Q_EMIT OutputFinished(ok);
        return;
    }
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        view_->grab().save(&buffer, "PNG");
    }
    Save(*path, png);
}

void SampleGraphWindow::PrintGraphClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!printer_->ChoosePrinter(printer, this)) {
        Q_EMIT OutputFinished(false);
        return;
    }
    printer.setPageOrientation(QPageLayout::Landscape);
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        QSaveFile file(printer.outputFileName());
        bool ok = file.open(QIODevice::WriteOnly);
        if (ok) {
            QPdfWriter pdf(&file);
            pdf.setPageLayout(printer.pageLayout());
            Render(view_, pdf);
        }
        ok = ok && file.commit();
        Q_EMIT OutputFinished(ok);
        return;
    }
    Render(view_, printer);
    Q_EMIT OutputFinished(true);
}

void SampleGraphWindow::CloseSilently() {
    silent_ = true;
    close();
    silent_ = false;
}

void SampleGraphWindow::closeEvent(QCloseEvent* event) {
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
    hide();
    Q_EMIT Closed();
}

} // namespace lmt::client
