/*
 * Shows the limiter's upload history in a tool window. A combo box lists the stored entries by
 * date and time, and picking one fills seven installer labels and enables the labels of the
 * setting groups that change marked. Showing the window clears everything and asks RecordChange to
 * load the history; List runs only once that reports the load done and the window is still
 * visible. Each combo item carries its entry's index as item data, so DateSelectSelect finds the
 * entry by that index, not by the item's position. All captions follow the language switch through
 * captions_.
 */
#include <features/UploadHistoryDialog.h>

#include <features/FinishButtons.h>
#include <features/HistoryRecording.h>
#include <features/UploadHistoryTexts.h>

#include <core/EventLog.h>

#include <Conversions.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace lmt::client {

namespace {
// Makes an empty label owned by the parent and named after the given Latin-1 string.
QLabel* Label(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
} // namespace

UploadHistoryDialog::UploadHistoryDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TUploadHistory")) {
    dateSelect_ = new QComboBox(this);
    dateSelect_->setObjectName(QStringLiteral("DateSelect"));
    dateSelect_->setMinimumContentsLength(32);

    auto* installer = new QGroupBox(this);
    installer->setObjectName(QStringLiteral("UploaderInfo"));
    auto* who = new QGridLayout(installer);
    // The names follow identity_'s order, which DateSelectSelect's texts array repeats: company,
    // contact, address, zip, place, country, telephone.
    const char* names[7] = {"CompanyLabel", "ContactLabel", "AddressLabel", "ZipLabel",
                            "PlaceLabel",   "CountryLabel", "TelLabel"};
    for (size_t i = 0; i < identity_.size(); ++i)
        identity_[i] = Label(installer, names[i]);
    auto* tel = Label(installer, "TelCaption");
    // Rows 0 to 5 of the grid. Zip and place share row 3, the zip at its natural width and the
    // place stretched. The telephone caption sits left of the number in row 5.
    who->addWidget(identity_[0], 0, 0, 1, 2);
    who->addWidget(identity_[1], 1, 0, 1, 2);
    who->addWidget(identity_[2], 2, 0, 1, 2);
    auto* zipPlace = new QHBoxLayout;
    zipPlace->addWidget(identity_[3]);
    zipPlace->addWidget(identity_[4], 1);
    who->addLayout(zipPlace, 3, 0, 1, 2);
    who->addWidget(identity_[5], 4, 0, 1, 2);
    who->addWidget(tel, 5, 0);
    who->addWidget(identity_[6], 5, 1);
    who->setColumnStretch(1, 1);

    auto* modified = new QGroupBox(this);
    modified->setObjectName(QStringLiteral("Modified"));
    auto* markLayout = new QVBoxLayout(modified);
    const char* markNames[4] = {"System", "DST", "TS", "Clock"};
    for (size_t i = 0; i < marks_.size(); ++i) {
        marks_[i] = Label(modified, markNames[i]);
        // A disabled label means the chosen change did not touch that group; DateSelectSelect
        // enables those whose bit is set.
        marks_[i]->setEnabled(false);
        markLayout->addWidget(marks_[i]);
    }
    markLayout->addStretch();

    auto* grid = new QGridLayout(this);
    grid->addWidget(dateSelect_, 0, 0, 1, 2);
    grid->addWidget(installer, 1, 0);
    grid->addWidget(modified, 1, 1);
    // FinishButtons gets captions_, so its texts switch language with the rest; captions_ is
    // applied once, after all entries are added.
    grid->addWidget(new FinishButtons(this, captions_, ctx_.Language()), 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    Caption(this, txt::history::Caption);
    Caption(installer, txt::history::Installer);
    Caption(modified, txt::history::Modified);
    Caption(tel, txt::history::Tel);
    Caption(marks_[0], txt::history::SystemSettings);
    Caption(marks_[1], txt::history::DstTable);
    Caption(marks_[2], txt::history::Timeslots);
    Caption(marks_[3], txt::history::Clock);
    // The placeholder shows while the box has no current item, as after Clear.
    captions_.Add([this](const QString& text) { dateSelect_->setPlaceholderText(text); },
                  txt::history::SelectADate);
    captions_.Apply(ctx_.Language());

    // activated fires only on a user's choice, not when List sets the index, which is why List
    // calls DateSelectSelect itself.
    connect(dateSelect_, &QComboBox::activated, this, &UploadHistoryDialog::DateSelectSelect);
}

QString UploadHistoryDialog::EntryText(const HistoryEntry& e, const QLocale& locale) {
    // QDate is invalid for an impossible date such as 31 February; the fallback then prints the
    // stored day, month name and year, e.g. "31 February 2024".
    const QDate date(e.year, e.month, e.day);
    // A day the month does not have still gets a line: the date as stored.
    const QString day = date.isValid() ? LongDateText(date, locale)
                                       : QStringLiteral("%1 %2 %3")
                                             .arg(e.day)
                                             .arg(locale.monthName(e.month, QLocale::LongFormat))
                                             .arg(e.year);
    // The hour goes through QString::number unpadded; the minute goes through IntToStrWTrailZero
    // as a byte.
    return day + QLatin1Char(' ') + QString::number(e.hour) + QLatin1Char(':') +
           IntToStrWTrailZero(uint8_t(e.minute));
}

void UploadHistoryDialog::InstallerInfoClick() {
    // A request while the window is already shown does nothing.
    if (!isVisible())
        OpenAsTool();
}

void UploadHistoryDialog::showEvent(QShowEvent* event) {
    // Clearing first means the window never shows an earlier entry's details while the history
    // loads.
    Clear();
    FeatureWindow::showEvent(event);
    // Loads the history unless it is kept already; a change with no marks
    // records nothing.
    RecordChange(ctx_, this, 0, [this](bool loaded) {
        // The load may finish after the window was closed again; the visibility check keeps a
        // hidden window from being filled.
        if (loaded && isVisible())
            List();
    });
}

void UploadHistoryDialog::Clear() {
    dateSelect_->clear();
    for (QLabel* l : identity_)
        l->clear();
    for (QLabel* l : marks_)
        l->setEnabled(false);
}

void UploadHistoryDialog::List() {
    Clear();
    const auto entries = ctx_.history.Entries();
    // Without a loaded history the box stays empty and only the placeholder shows.
    if (!entries)
        return;
    for (int k = 0; k < HistoryEntries; ++k) {
        const HistoryEntry& e = (*entries)[size_t(k)];
        if (e.Listed())
            dateSelect_->addItem(EntryText(e, LocaleForLanguage(ctx_.Language(), locale_)), k);
    }
    if (dateSelect_->count() > 0) {
        // Selects the first listed entry and shows its details, since setCurrentIndex does not
        // emit activated.
        dateSelect_->setCurrentIndex(0);
        DateSelectSelect(0);
    }
}

void UploadHistoryDialog::DateSelectSelect(int item) {
    const auto entries = ctx_.history.Entries();
    const int k = dateSelect_->itemData(item).toInt();
    // item is checked as well because itemData of -1 is an empty value whose toInt is 0, which
    // would pass as entry 0.
    if (!entries || item < 0 || k < 0 || k >= HistoryEntries)
        return;
    const HistoryEntry& e = (*entries)[size_t(k)];
    const InstallerIdentity& who = e.identity;
    const QString texts[7] = {who.company, who.contact, who.address,  who.zip,
                              who.place,   who.country, who.telephone};
    for (size_t i = 0; i < identity_.size(); ++i)
        identity_[i]->setText(texts[i].trimmed());
    const uint8_t bits[4] = {HistoryMark::SystemSettings, HistoryMark::DaylightSaving,
                             HistoryMark::TimeSlots, HistoryMark::Clock};
    for (size_t i = 0; i < marks_.size(); ++i)
        marks_[i]->setEnabled((e.marks & bits[i]) != 0);
}

void UploadHistoryDialog::closeEvent(QCloseEvent* event) {
    // The close is accepted, and CloseTool then closes the window as a tool.
    event->accept();
    CloseTool();
}

} // namespace lmt::client
