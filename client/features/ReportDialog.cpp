/*
 * A dialog that turns a range of logged days into report files. The days come either from the
 * event log through OpenFromEventLog or from the device through toc_, and ListDays puts one item
 * per date into both day boxes. CreateClick checks the form, stores the choices in folder_, name_,
 * pdf_ and csv_, and starts loader_ over the chosen entries. OnProgress and OnRead then follow
 * that read, and OnRead builds the report and writes the files. Closing stops both loaders and
 * then either closes the tool or hands focus back to the opener.
 */
#include <features/ReportDialog.h>

#include <features/UploadTexts.h>

#include <report/ReportFiles.h>

#include <core/ClientCore.h>
#include <core/ClientTexts.h>
#include <core/ReportTexts.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace lmt::client {

namespace R = txt::report;

namespace {
// The report of the last week is what an inspector asks for most.
constexpr int DefaultDays = 7;
} // namespace

ReportDialog::ReportDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TReportForm")), zone_(QTimeZone::systemTimeZone()),
      toc_(context.core, ReadingData::SampleData), loader_(context.core, ReadingData::SampleData) {
    // This is the default folder picker: an empty result from the dialog means the user cancelled,
    // and it is returned as nullopt. SetFolderChooser replaces it.
    chooseFolder_ = [](QWidget* parent, const QString& start) -> std::optional<QString> {
        const QString dir = QFileDialog::getExistingDirectory(parent, QString(), start);
        if (dir.isEmpty())
            return std::nullopt;
        return dir;
    };
    // This is the default opener, which hands the folder to the desktop as a local file URL.
    // SetFolderOpener replaces it.
    openFolder_ = [](const QString& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };

    first_ = new QComboBox(this);
    first_->setObjectName(QStringLiteral("FirstDay"));
    first_->setMinimumContentsLength(22);
    last_ = new QComboBox(this);
    last_->setObjectName(QStringLiteral("LastDay"));
    last_->setMinimumContentsLength(22);
    pdfBox_ = new QCheckBox(this);
    pdfBox_->setObjectName(QStringLiteral("ReportPdf"));
    pdfBox_->setChecked(true);
    csvBox_ = new QCheckBox(this);
    csvBox_->setObjectName(QStringLiteral("ReportCsv"));
    csvBox_->setChecked(true);
    // The folder field starts at the home directory, so Check can accept a folder without the user
    // browsing.
    folderEdit_ = new QLineEdit(QDir::homePath(), this);
    folderEdit_->setObjectName(QStringLiteral("ReportFolder"));
    folderEdit_->setMinimumWidth(280);
    browse_ = new QPushButton(this);
    browse_->setObjectName(QStringLiteral("ReportBrowse"));
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("ReportName"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("ReportStatus"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ReportProgress"));
    progress_->setRange(0, 100);
    create_ = new QPushButton(this);
    create_->setObjectName(QStringLiteral("ReportCreate"));
    // As the default button, Create is triggered by Enter in any field.
    create_->setDefault(true);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("ReportCancel"));

    auto* firstLabel = new QLabel(this);
    auto* lastLabel = new QLabel(this);
    auto* folderLabel = new QLabel(this);
    auto* nameLabel = new QLabel(this);
    auto* form = new QFormLayout;
    form->addRow(firstLabel, first_);
    form->addRow(lastLabel, last_);
    auto* formats = new QGroupBox(this);
    formats->setObjectName(QStringLiteral("ReportFiles"));
    auto* formatsLayout = new QVBoxLayout(formats);
    formatsLayout->addWidget(pdfBox_);
    formatsLayout->addWidget(csvBox_);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folderEdit_, 1);
    folderRow->addWidget(browse_);
    auto* place = new QFormLayout;
    place->addRow(folderLabel, folderRow);
    place->addRow(nameLabel, nameEdit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(create_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(formats);
    layout->addLayout(place);
    layout->addWidget(status_);
    layout->addWidget(progress_);
    layout->addLayout(buttons);

    Caption(this, R::Caption);
    Caption(firstLabel, R::FirstDay);
    Caption(lastLabel, R::LastDay);
    Caption(formats, R::Formats);
    Caption(pdfBox_, R::Pdf);
    Caption(csvBox_, R::Csv);
    Caption(folderLabel, R::Folder);
    Caption(browse_, R::Browse);
    Caption(nameLabel, R::Name);
    Caption(create_, R::Create);
    Caption(cancel_, R::Cancel);
    // The days are written again in the new language.
    captions_.OnLanguage([this](int) {
        // Rebuilding the boxes resets their selection to the default range, so the user's choice
        // is saved and put back afterwards. ListDays gets a copy because it overwrites entries_
        // from its argument.
        const int f = first_->currentIndex(), l = last_->currentIndex();
        std::vector<TocEntry> toc = entries_;
        ListDays(toc);
        first_->setCurrentIndex(f);
        last_->setCurrentIndex(l);
    });

    connect(&toc_, &LogLoader::Finished, this, &ReportDialog::OnToc);
    connect(&toc_.Reader().Reading(), &ReadingData::CloseRequested, this, &QWidget::close);
    connect(&loader_, &ReportLoader::Progress, this, &ReportDialog::OnProgress);
    connect(&loader_, &ReportLoader::Finished, this, &ReportDialog::OnRead);
    connect(create_, &QPushButton::clicked, this, &ReportDialog::CreateClick);
    connect(cancel_, &QPushButton::clicked, this, &ReportDialog::CancelClick);
    connect(browse_, &QPushButton::clicked, this, &ReportDialog::BrowseClick);
    // The default name follows the days chosen.
    auto rename = [this] {
        const int f = first_->currentIndex(), l = last_->currentIndex();
        // With empty boxes the index is -1. ListDays fills the boxes with signals blocked, so this
        // lambda only runs on the selections it sets afterwards and on changes made by the user.
        if (f < 0 || l < 0)
            return;
        // Only the placeholder shows the default name; the text stays empty, and Check accepts an
        // empty name without validating it.
        nameEdit_->setPlaceholderText(DefaultReportName(ctx_.core.Device().serialNumber,
                                                        dates_[size_t(f)], dates_[size_t(l)]));
    };
    connect(first_, &QComboBox::currentIndexChanged, this, rename);
    connect(last_, &QComboBox::currentIndexChanged, this, rename);
}

ReportDialog::~ReportDialog() = default;

void ReportDialog::SetFolderChooser(FolderChooser chooser) {
    chooseFolder_ = std::move(chooser);
}

void ReportDialog::SetFolderOpener(std::function<void(const QString&)> opener) {
    openFolder_ = std::move(opener);
}

void ReportDialog::ReportClick() {
    // A dialog that is already open is left as it is. Otherwise the event-log state is cleared, so
    // showEvent reads the days from the device.
    if (isVisible())
        return;
    fromEventLog_ = false;
    opener_ = nullptr;
    entries_.clear();
    OpenAsTool();
}

// The given table of contents is kept, and the opener stays disabled until Finish enables it
// again.
void ReportDialog::OpenFromEventLog(QWidget* opener, const std::vector<TocEntry>& toc) {
    if (isVisible())
        return;
    fromEventLog_ = true;
    opener_ = opener;
    entries_ = toc;
    if (opener)
        opener->setEnabled(false);
    show();
    raise();
    activateWindow();
}

void ReportDialog::showEvent(QShowEvent* event) {
    FeatureWindow::showEvent(event);
    // Every show starts from idle: no progress bar, no status text, and the controls enabled.
    progress_->hide();
    progress_->setValue(0);
    status_->clear();
    SetBusy(false);
    // Days handed over by the event log need no read, so DaysListed is emitted at once.
    if (fromEventLog_) {
        ListDays(entries_);
        Q_EMIT DaysListed();
        return;
    }
    // From the menu: the logged days first.
    ListDays({});
    // Create stays disabled until OnToc has listed the days read from the device.
    create_->setEnabled(false);
    status_->setText(Text(R::ReadingDays));
    toc_.LoadToc();
}

void ReportDialog::ListDays(const std::vector<TocEntry>& toc) {
    entries_ = toc;
    dates_.clear();
    // A date is added only when it differs from the previous one, so consecutive entries of the
    // same day give one item: day 1, day 1, day 2 gives two items.
    for (const TocEntry& e : toc)
        if (dates_.empty() || dates_.back() != e.date)
            dates_.push_back(e.date);
    const QLocale locale = LocaleForLanguage(ctx_.Language(), locale_);
    for (QComboBox* box : {first_, last_}) {
        // Signals are blocked during the refill, so the rename lambda never sees a half-filled
        // pair of boxes.
        const QSignalBlocker block(box);
        box->clear();
        for (const QDate& d : dates_)
            box->addItem(TocText(d, locale));
    }
    if (dates_.empty()) {
        nameEdit_->setPlaceholderText(QString());
        return;
    }
    const int n = int(dates_.size());
    // The default range covers the last DefaultDays listed days. With 10 days, first is max(0,
    // 10-7)=3 and last is 9, which gives seven days. With 4 days, first is 0.
    first_->setCurrentIndex(std::max(0, n - DefaultDays));
    last_->setCurrentIndex(n - 1);
}

void ReportDialog::OnToc(LogLoader::What what, BlockReader::Result result) {
    // A read that ends after the dialog was closed is ignored, and so is a load of another kind.
    if (!isVisible() || what != LogLoader::What::Toc)
        return;
    status_->clear();
    // On a failed or stopped read, the boxes stay empty and Create stays disabled as showEvent
    // left it.
    if (result != BlockReader::Result::Complete)
        return;
    ListDays(toc_.Toc());
    create_->setEnabled(!dates_.empty());
    if (dates_.empty())
        status_->setText(Text(R::NoDays));
    Q_EMIT DaysListed();
}

void ReportDialog::BrowseClick() {
    if (const auto dir = chooseFolder_(this, folderEdit_->text()))
        folderEdit_->setText(QDir::toNativeSeparators(*dir));
}

void ReportDialog::SetBusy(bool busy) {
    // Every input is frozen during a read, so the values stored by Check remain the ones shown.
    for (QWidget* w : std::initializer_list<QWidget*>{first_, last_, pdfBox_, csvBox_, folderEdit_,
                                                      browse_, nameEdit_})
        w->setEnabled(!busy);
    // Even when idle, Create stays disabled while there are no days.
    create_->setEnabled(!busy && !dates_.empty());
    progress_->setVisible(busy);
}

bool ReportDialog::Check() {
    const int f = first_->currentIndex(), l = last_->currentIndex();
    // Without days there is nothing to check, and false is returned without a message.
    if (f < 0 || l < 0)
        return false;
    const QString caption = Text(txt::Error);
    // The boxes list the days in the order of dates_, so a first index after the last one is a
    // reversed range.
    if (f > l) {
        ctx_.prompts.Error(caption, Text(R::BadRange));
        return false;
    }
    if (!pdfBox_->isChecked() && !csvBox_->isChecked()) {
        ctx_.prompts.Error(caption, Text(R::NoFormat));
        return false;
    }
    // Native separators, whether typed or chosen, are turned back into '/' before the folder is
    // tested and stored.
    const QString folder = QDir::fromNativeSeparators(folderEdit_->text().trimmed());
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ctx_.prompts.Error(caption, Text(R::NoFolder));
        return false;
    }
    const QString name = nameEdit_->text().trimmed();
    // An empty name is allowed and stored empty; only a name the user typed is validated.
    if (!name.isEmpty() && !ValidReportName(name)) {
        ctx_.prompts.Error(caption, Text(R::BadName));
        return false;
    }
    // SHA256SUMS names one report: a second one would make the first unverifiable.
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("SHA256SUMS"))) &&
        !ctx_.prompts.YesNo(Text(R::Caption), Text(R::Replace), Prompts::No))
        return false;
    // These values are stored only after every check has passed, and OnRead writes with them
    // instead of reading the widgets.
    folder_ = folder;
    name_ = name;
    pdf_ = pdfBox_->isChecked();
    csv_ = csvBox_->isChecked();
    return true;
}

void ReportDialog::CreateClick() {
    // A click while the table or a report is still being read is ignored.
    if (Reading() || !Check())
        return;
    const QDate from = dates_[size_t(first_->currentIndex())];
    const QDate to = dates_[size_t(last_->currentIndex())];
    SetBusy(true);
    status_->setText(Text(R::ReadingDevice));
    // The loader gets the table entries between the two chosen dates, together with the dates
    // themselves.
    loader_.Start(TocRange(entries_, from, to), from, to);
}

void ReportDialog::CancelClick() {
    // When idle, Cancel closes the dialog through closeEvent. During a read, it stops only the
    // report and the dialog stays open.
    if (!loader_.Running()) {
        close();
        return;
    }
    // The reads stop; nothing has been written and nothing will be.
    loader_.Stop();
    SetBusy(false);
    status_->clear();
    Q_EMIT ReportFinished(false);
}

void ReportDialog::OnProgress(int day, int days, int percent) {
    progress_->setValue(percent);
    // Day 0 shows the device-reading text; any other day shows "day k of n".
    status_->setText(day == 0 ? Text(R::ReadingDevice) : Text(R::ReadingDay).arg(day).arg(days));
}

void ReportDialog::OnRead(BlockReader::Result result) {
    // A read that did not complete writes nothing, and only a lost connection gets an error box.
    if (result != BlockReader::Result::Complete) {
        SetBusy(false);
        status_->clear();
        if (result == BlockReader::Result::Lost)
            ctx_.prompts.Error(Text(txt::Error), Text(R::Lost));
        Q_EMIT ReportFinished(false);
        return;
    }
    status_->setText(Text(R::Writing));
    progress_->setValue(100);
    ReportInput input = loader_.Input();
    // The export time comes from the context's clock.
    input.exportedAt = ctx_.clock.Now();
    const int language = ctx_.Language();
    const Report report = BuildReport(input, zone_, language);
    ReportFileChoice choice;
    choice.pdf = pdf_;
    choice.csv = csv_;
    choice.name = name_;
    const ReportFilesResult written =
        WriteReportFiles(report, folder_, choice, LocaleForLanguage(language, locale_));
    SetBusy(false);
    status_->clear();
    if (!written.ok) {
        // The writer's own error text is appended to the failure message.
        ctx_.prompts.Error(Text(txt::Error), Text(R::Failed) + written.error);
        Q_EMIT ReportFinished(false);
        return;
    }
    // ReportFinished(true) is emitted before the question, so listeners already know the files
    // exist while the box is open.
    Q_EMIT ReportFinished(true);
    // The box defaults to No, and only Yes opens the folder through openFolder_. The dialog closes
    // either way.
    if (ctx_.prompts.Ask(Prompts::Kind::Information, Text(R::Written),
                         Text(R::WrittenText).arg(QDir::toNativeSeparators(folder_)),
                         Prompts::Yes | Prompts::No, Prompts::No) == Prompts::Yes)
        openFolder_(folder_);
    close();
}

void ReportDialog::closeEvent(QCloseEvent* event) {
    // The event stays ignored until the user agrees, so answering No keeps both the dialog and the
    // read.
    event->ignore();
    // No question is asked when nothing is being read, or when the watchdog's ReadAbort returns
    // true.
    if (loader_.Running() && !ctx_.core.Watchdog().ReadAbort()) {
        if (!ctx_.prompts.YesNo(Text(txt::upload::DownloadingInProgress),
                                Text(txt::upload::AbortTransmission)))
            return;
    }
    // The state is taken before Stop ends the run, so only a report that was actually running
    // emits ReportFinished(false).
    const bool wasRunning = loader_.Running();
    loader_.Stop();
    // The table read is stopped as well, so no read of this dialog outlives the close.
    toc_.Stop();
    if (wasRunning)
        Q_EMIT ReportFinished(false);
    event->accept();
    Finish();
}

void ReportDialog::Finish() {
    // From the menu, the tool is closed. From the event log, the dialog is only hidden, so
    // OpenFromEventLog can show it again with other days.
    if (!fromEventLog_) {
        CloseTool();
        return;
    }
    hide();
    // opener_ is a QPointer, so an opener destroyed in the meantime is null and skipped.
    if (opener_) {
        opener_->setEnabled(true);
        opener_->raise();
        opener_->activateWindow();
    }
}

} // namespace lmt::client
