/*
 * Shows the limiter's logged days and the events of the chosen day, and prints them. Each showing
 * clears all state and asks the LogLoader for the day table. OnLoaded fills the day box, and
 * choosing a day loads its events. ListEvents then turns them into a coloured list and, when the
 * sample graph is open, hands the new day to it. Printing first lets the user pick a printer, then
 * reads the owner information in blocks with a BlockReader, and only when that read completes does
 * it render Printout to the printer or a PDF.
 */
#include <features/EventLogDialog.h>

#include <features/EventLogTexts.h>
#include <features/PdfOutput.h>
#include <features/SampleGraphWindow.h>
#include <features/UploadTexts.h>

#include <core/ClientCore.h>
#include <core/ClientTexts.h>
#include <core/LogTexts.h>
#include <core/OwnerInformation.h>
#include <core/ReportTexts.h>

#include <MemoryMap.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace lmt::client {

namespace {

// Blue, Red and Fuchsia get their own colours; Black, and any value the switch does not list,
// falls through to black.
QColor Colour(LineColour c) {
    switch (c) {
    case LineColour::Blue:
        return Qt::blue;
    case LineColour::Red:
        return Qt::red;
    case LineColour::Fuchsia:
        return QColor(0xFF, 0x00, 0xFF);
    case LineColour::Black:
        break;
    }
    return Qt::black;
}

// Each call writes one paragraph. A new block is started only when the cursor is past the start,
// so the first line does not leave an empty paragraph above it. An empty text gives a blank line,
// which Printout uses as a spacer.
void Append(QTextCursor& cursor, const QString& text, const QColor& colour, int size, bool bold) {
    if (!cursor.atStart())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontPointSize(size);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    cursor.setCharFormat(format);
    cursor.insertText(text, format);
}

// Both the on-screen list and the printout go through this function, so the two match line for
// line. For example, text "E12" with meaning "Overload" becomes "E12  (Overload)".
void AppendLines(QTextCursor& cursor, const std::vector<EventLine>& lines) {
    // Errors read as errors: red, the log's size and weight kept; an error
    // code carries its meaning beside the raw bytes.
    for (const EventLine& l : lines)
        Append(cursor,
               l.meaning.isEmpty() ? l.text
                                   : l.text + QStringLiteral("  (") + l.meaning + QLatin1Char(')'),
               l.error ? QColor(0xC6, 0x28, 0x28) : Colour(l.colour), l.size, l.bold);
}

} // namespace

// The loader and the owner reader are built on different ReadingData kinds, so each has its own
// reading state. Only the loader's reading state drives the reading label and can close this
// dialog.
EventLogDialog::EventLogDialog(FeatureContext& context, SampleGraphWindow& graph)
    : FeatureWindow(context, QStringLiteral("TSampleDataForm")), graph_(graph),
      loader_(context.core, ReadingData::SampleData),
      ownerReader_(context.core, ReadingData::Owners) {
    // Hidden until the loader's reading state reports the panel as visible.
    reading_ = new QLabel(this);
    reading_->setObjectName(QStringLiteral("Readingdata"));
    reading_->hide();
    dataPanel_ = new QWidget(this);
    dataPanel_->setObjectName(QStringLiteral("DataPanel"));
    auto* available = new QLabel(dataPanel_);
    available->setObjectName(QStringLiteral("AvailableDataLabel"));
    tocBox_ = new QComboBox(dataPanel_);
    tocBox_->setObjectName(QStringLiteral("TOCBox"));
    tocBox_->setMinimumContentsLength(26);
    events_ = new QTextEdit(dataPanel_);
    events_->setObjectName(QStringLiteral("EventsList"));
    events_->setReadOnly(true);
    events_->setMinimumSize(360, 300);
    showSamples_ = new QPushButton(dataPanel_);
    showSamples_->setObjectName(QStringLiteral("ShowSamples"));
    printEvents_ = new QPushButton(dataPanel_);
    printEvents_->setObjectName(QStringLiteral("PrintEvents"));
    report_ = new QPushButton(dataPanel_);
    report_->setObjectName(QStringLiteral("ReportButton"));
    startCaption_ = new QLabel(dataPanel_);
    startCaption_->setObjectName(QStringLiteral("StartAdresLabel"));
    start_ = new QLabel(dataPanel_);
    start_->setObjectName(QStringLiteral("StartAdres"));
    stopCaption_ = new QLabel(dataPanel_);
    stopCaption_->setObjectName(QStringLiteral("StopAdresLabel"));
    stop_ = new QLabel(dataPanel_);
    stop_->setObjectName(QStringLiteral("StopAdres"));

    // Row 0 holds the label and the day box across three columns, and row 1 the event list across
    // all four. Row 2 holds the start and stop addresses, row 3 the two day buttons, and row 4 the
    // report button. Columns 1 and 3 take the spare width.
    auto* grid = new QGridLayout(dataPanel_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(available, 0, 0);
    grid->addWidget(tocBox_, 0, 1, 1, 3);
    grid->addWidget(events_, 1, 0, 1, 4);
    grid->addWidget(startCaption_, 2, 0);
    grid->addWidget(start_, 2, 1);
    grid->addWidget(stopCaption_, 2, 2);
    grid->addWidget(stop_, 2, 3);
    grid->addWidget(showSamples_, 3, 0, 1, 2);
    grid->addWidget(printEvents_, 3, 2, 1, 2);
    grid->addWidget(report_, 4, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reading_);
    layout->addWidget(dataPanel_);

    Caption(this, txt::eventlog::Caption);
    Caption(reading_, txt::ReadingData);
    Caption(available, txt::eventlog::AvailableData);
    Caption(showSamples_, txt::eventlog::ShowGraph);
    Caption(printEvents_, txt::eventlog::PrintEvents);
    Caption(report_, txt::report::MenuItem);
    Caption(startCaption_, txt::eventlog::StartAddress);
    Caption(stopCaption_, txt::eventlog::StopAddress);
    // The placeholder appears only while the current index is -1, which OnLoaded sets after
    // filling the box.
    captions_.Add([this](const QString& text) { tocBox_->setPlaceholderText(text); },
                  txt::eventlog::SelectADate);
    // Applied after every caption has been registered, so all of them show the current language at
    // once.
    captions_.Apply(ctx_.Language());

    connect(&loader_.Reader().Reading(), &ReadingData::PanelVisibilityChanged, reading_,
            &QWidget::setVisible);
    connect(&loader_.Reader().Reading(), &ReadingData::CloseRequested, this, &QWidget::close);
    connect(&loader_, &LogLoader::Finished, this, &EventLogDialog::OnLoaded);
    connect(tocBox_, &QComboBox::activated, this, &EventLogDialog::TOCBoxSelect);
    connect(showSamples_, &QPushButton::clicked, this, &EventLogDialog::ShowSamplesClick);
    connect(printEvents_, &QPushButton::clicked, this, &EventLogDialog::PrintEventsClick);
    // A report is asked for only when days are listed and no load is running.
    connect(report_, &QPushButton::clicked, this, [this] {
        if (!days_.empty() && !loader_.Running())
            Q_EMIT ReportRequested();
    });
    connect(&graph_, &SampleGraphWindow::ReadingChanged, this, &EventLogDialog::OnGraphReading);
    connect(&graph_, &SampleGraphWindow::Closed, this, &EventLogDialog::OnGraphClosed);
    // Each block is placed by its offset from the start of the owner area. For example, a block 64
    // bytes past that start with 32 bytes replaces bytes 64 to 95. A block that would fall outside
    // the buffer is dropped, so owner_ never changes size.
    connect(&ownerReader_, &BlockReader::BlockArrived, this, [this](const MemoryBlock& b) {
        const int32_t at = b.address - mem::OwnerInformation.address;
        if (at >= 0 && at + b.Count() <= owner_.size())
            owner_.replace(at, b.Count(), b.bytes);
    });
    connect(&ownerReader_, &BlockReader::Finished, this, &EventLogDialog::OnOwnerRead);
}

EventLogDialog::~EventLogDialog() = default;

QTextDocument* EventLogDialog::EventsDocument() const {
    return events_->document();
}

bool EventLogDialog::ServiceMode() const {
    return ctx_.core.ServiceMode();
}

// Returns when the window is already open, so a second click does not restart the day table load.
void EventLogDialog::GetSampleDataClick() {
    if (isVisible())
        return;
    OpenAsTool();
}

// Every showing starts from nothing: the addresses, list, days and choice are cleared, and the
// panel stays disabled until the day table arrives. The address labels appear only in service
// mode.
void EventLogDialog::showEvent(QShowEvent* event) {
    FeatureWindow::showEvent(event);
    const bool service = ServiceMode();
    for (QLabel* l : {startCaption_, start_, stopCaption_, stop_})
        l->setVisible(service);
    start_->clear();
    stop_->clear();
    events_->clear();
    list_ = {};
    days_.clear();
    chosen_.reset();
    SetButtons(false);
    tocBox_->clear();
    tocBox_->setEnabled(false);
    report_->setEnabled(false);
    dataPanel_->setEnabled(false);
    loader_.LoadToc();
}

void EventLogDialog::SetButtons(bool enabled) {
    showSamples_->setEnabled(enabled);
    printEvents_->setEnabled(enabled);
}

// Results that arrive after the window has closed are ignored. The day table is taken whatever the
// result. Events are listed only on a complete read, but the day box is re-enabled either way so
// another day can be picked.
void EventLogDialog::OnLoaded(LogLoader::What what, BlockReader::Result result) {
    if (!isVisible())
        return;
    if (what == LogLoader::What::Toc) {
        days_ = loader_.Toc();
        for (const TocEntry& e : days_)
            tocBox_->addItem(TocText(e.date, LocaleForLanguage(ctx_.Language(), locale_)));
        // With no current item the placeholder shows. Because activated fires only on a user's
        // choice, nothing loads until a day is picked.
        tocBox_->setCurrentIndex(-1);
        dataPanel_->setEnabled(true);
        tocBox_->setEnabled(true);
        report_->setEnabled(!days_.empty());
        return;
    }
    if (what == LogLoader::What::Events) {
        if (result == BlockReader::Result::Complete)
            ListEvents();
        tocBox_->setEnabled(true);
        tocBox_->setFocus();
    }
}

// An out-of-range item is ignored. The graph is marked as reloading before the load, and
// ListEvents later either shows the new day or clears that mark.
void EventLogDialog::TOCBoxSelect(int item) {
    if (item < 0 || item >= int(days_.size()))
        return;
    tocBox_->setEnabled(false);
    SetButtons(false);
    graph_.SetReloading(true);
    chosen_ = days_[size_t(item)];
    chosenText_ = tocBox_->itemText(item);
    events_->clear();
    const int first = chosen_->firstEvent;
    const int n = chosen_->eventCount;
    // The stop record is the day's last record, wrapping at 6144. For example, first 6143 with 3
    // events gives (6143 + 2) % 6144 = 1. With zero events max(n, 1) makes the stop equal the
    // start.
    start_->setText(QString::number(mem::EventTable.Record(first).address));
    stop_->setText(
        QString::number(mem::EventTable.Record((first + std::max(n, 1) - 1) % 6144).address));
    loader_.LoadEvents(*chosen_);
}

// The day buttons are enabled only when there are periods and the graph is closed. An open graph
// is refreshed with the new day when there are periods and samples; otherwise only its reloading
// mark is cleared.
void EventLogDialog::ListEvents() {
    list_ = BuildEventList(loader_.Events(), ServiceMode(), ctx_.Language());
    events_->clear();
    QTextCursor cursor(events_->document());
    AppendLines(cursor, list_.lines);
    events_->moveCursor(QTextCursor::Start);
    const bool graphOpen = graph_.isVisible();
    SetButtons(!list_.periods.empty() && !graphOpen);
    if (graphOpen && chosen_) {
        if (!list_.periods.empty() && chosen_->sampleCount > 0)
            graph_.ShowDay(*chosen_, list_.periods, chosenText_);
        else
            graph_.SetReloading(false);
    }
}

// Does nothing without a chosen day, periods or samples, since the graph would have nothing to
// draw.
void EventLogDialog::ShowSamplesClick() {
    if (!chosen_ || list_.periods.empty() || chosen_->sampleCount == 0)
        return;
    graph_.SetLocale(locale_);
    graph_.ShowDay(*chosen_, list_.periods, chosenText_);
}

// While the graph reads, the day box and day buttons are off. The box comes back only when the
// loader is idle as well, and the buttons only when the graph closes.
void EventLogDialog::OnGraphReading(bool reading) {
    tocBox_->setEnabled(!reading && !loader_.Running());
    if (reading)
        SetButtons(false);
}

// Restores the controls that the graph blocked and brings this dialog back to the front.
void EventLogDialog::OnGraphClosed() {
    tocBox_->setEnabled(!loader_.Running());
    SetButtons(!list_.periods.empty());
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

// A print is refused while an owner read is still running. Cancelling the printer choice ends the
// print at once with PrintFinished(false). Otherwise the chosen printer waits in pending_ until
// OnOwnerRead. The buffer is zero-filled to its full size first, so the block handler can place
// every arriving block. For example, an area of 256 bytes read in blocks of 64 gives reads at
// offsets 0, 64, 128 and 192.
void EventLogDialog::PrintEventsClick() {
    if (!chosen_ || ownerReader_.Running())
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!printer_->ChoosePrinter(*printer, this)) {
        Q_EMIT PrintFinished(false);
        return;
    }
    pending_ = std::move(printer);
    // The owner as the limiter has it now: read for every printout.
    owner_ = QByteArray(mem::OwnerInformation.size, '\0');
    std::vector<mem::Span> reads;
    for (int32_t a = 0; a < mem::OwnerInformation.size; a += OwnerReadBlock)
        reads.push_back({mem::Area::External, mem::OwnerInformation.address + a, OwnerReadBlock});
    ctx_.host.ShowBusy(true);
    ownerReader_.Start(std::move(reads));
}

// Taking the printer out of pending_ releases it on every path. Each path emits PrintFinished
// exactly once: false when the read did not complete, and otherwise whether printing or saving
// worked, with an error prompt naming the output file on failure.
void EventLogDialog::OnOwnerRead(BlockReader::Result result) {
    ctx_.host.ShowBusy(false);
    std::unique_ptr<QPrinter> printer = std::move(pending_);
    if (!printer || result != BlockReader::Result::Complete) {
        Q_EMIT PrintFinished(false);
        return;
    }
    const OwnerFields fields = DecodeOwnerInformation(owner_);
    QStringList owner;
    for (const QString& f : fields)
        owner << f;
    const auto document = Printout(owner);
    const bool printed =
        PrintOrSavePdf(*printer, [&document](QPagedPaintDevice& page) { document->print(&page); });
    if (!printed)
        ctx_.prompts.Error(Text(txt::Error),
                           Text(txt::eventlog::SaveFailed) + printer->outputFileName());
    Q_EMIT PrintFinished(printed);
}

// Builds, in order: a 16-point bold title, the print date, the owner block under a bold heading,
// the chosen day's text in bold, then the events, with blank lines between the parts. All texts
// use the language current at the call.
std::unique_ptr<QTextDocument> EventLogDialog::Printout(const QStringList& owner) const {
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    const int language = ctx_.Language();
    auto tr = [language](const LanguageEntry& e) { return SetLanguage(e, language); };
    Append(cursor, tr(txt::log::EventLogging), Qt::black, 16, true);
    Append(cursor,
           tr(txt::log::PrintedAt) +
               LongDateText(ctx_.clock.Now().date(), LocaleForLanguage(ctx_.Language(), locale_)),
           Qt::black, 12, false);
    Append(cursor, QString(), Qt::black, 12, false);
    Append(cursor, tr(txt::log::SystemOwner), Qt::black, 12, true);
    for (const QString& line : owner)
        Append(cursor, line, Qt::black, 12, false);
    Append(cursor, QString(), Qt::black, 12, false);
    Append(cursor, tr(txt::log::Date) + chosenText_, Qt::black, 12, true);
    Append(cursor, QString(), Qt::black, 12, false);
    AppendLines(cursor, list_.lines);
    return document;
}

// The event is ignored first, so declining the prompt keeps the window open. The prompt appears
// only while a load is running that the watchdog has not already aborted. Then both readers stop
// and the graph closes without its own notice, so no late result reaches a closed dialog.
void EventLogDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (loader_.Running() && !ctx_.core.Watchdog().ReadAbort()) {
        if (!ctx_.prompts.YesNo(Text(txt::upload::DownloadingInProgress),
                                Text(txt::upload::AbortTransmission)))
            return;
    }
    loader_.Stop();
    ownerReader_.Stop();
    if (graph_.isVisible())
        graph_.CloseSilently();
    days_.clear();
    list_ = {};
    chosen_.reset();
    event->accept();
    CloseTool();
}

} // namespace lmt::client
