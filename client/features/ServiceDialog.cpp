/*
 * A service window with three tabs over the limiter's memory: notes kept in EEPROM slots, a
 * readout of the log pointers, and service-mode settings. Notes are listed and read through a
 * NoteReader. The memory page and the output level ask the core for EEPROM bytes and take the
 * answers through memory consumers registered with the dispatch; each consumer is gated on the
 * window being visible and on its own waiting flag. Every change is written at once with
 * StoreDataToEEPROM, often followed by a queued ReInit or Reset. Switching tabs first leaves the
 * old page, cancelling note reads or writing the output level back, and then enters the new one.
 */
#include <features/ServiceDialog.h>

#include <features/FinishButtons.h>
#include <features/ServiceTexts.h>

#include <core/ClientTexts.h>
#include <core/HistoryErase.h>
#include <core/LevelFormat.h>
#include <core/ServiceModeValues.h>
#include <core/ServiceNotes.h>

#include <Commands.h>
#include <MemoryMap.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lmt::client {

namespace S = txt::service;

namespace {
// These helpers give each widget an object name from a Latin-1 literal. Value labels get a minimum
// width of 80, so empty readouts keep their column.
QPushButton* Button(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
QLabel* Value(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(80);
    return l;
}
} // namespace

// Tabs are added in the order notes, memory, service, and are later addressed by NotesPage,
// MemoryPage and ServicePage. Tab and item texts start empty; the caption setters registered below
// fill them in for the current language.
ServiceDialog::ServiceDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TServiceForm")), reader_(context.core) {
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    // Every button here writes at once; closing only gives the output level back.
    layout->addWidget(new FinishButtons(this, captions_, ctx_.Language()));

    // Notes
    auto* notesPage = new QWidget;
    notesPage->setObjectName(QStringLiteral("Notes"));
    noteBox_ = new QComboBox(notesPage);
    noteBox_->setObjectName(QStringLiteral("NoteBox"));
    noteBox_->setMinimumWidth(220);
    subjectLabel_ = new QLabel(notesPage);
    subjectLabel_->setObjectName(QStringLiteral("SubjectLabel"));
    subject_ = new QLineEdit(notesPage);
    subject_->setObjectName(QStringLiteral("Subject"));
    subject_->setMaxLength(notes::MaxSubject);
    memo_ = new QPlainTextEdit(notesPage);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setMinimumSize(360, 140);
    addNew_ = Button(notesPage, "AddNew");
    remove_ = Button(notesPage, "Remove");
    done_ = Button(notesPage, "DoneBut");
    format_ = Button(notesPage, "FormatBlock");
    auto* notesGrid = new QGridLayout(notesPage);
    notesGrid->addWidget(noteBox_, 0, 0, 1, 2);
    notesGrid->addWidget(subjectLabel_, 1, 0);
    notesGrid->addWidget(subject_, 1, 1);
    notesGrid->addWidget(memo_, 2, 0, 1, 2);
    auto* noteButtons = new QHBoxLayout;
    for (QPushButton* b : {addNew_, remove_, done_, format_})
        noteButtons->addWidget(b);
    noteButtons->addStretch();
    notesGrid->addLayout(noteButtons, 3, 0, 1, 2);
    pages_->addTab(notesPage, QString());

    // Memory usage
    auto* memoryPage = new QWidget;
    memoryPage->setObjectName(QStringLiteral("MemoryUsage"));
    auto* form = new QFormLayout;
    const auto row = [&](const LanguageEntry& caption, QLabel* value) {
        auto* label = new QLabel(memoryPage);
        Caption(label, caption);
        form->addRow(label, value);
    };
    row(S::EventStart, eventStart_ = Value(memoryPage, "EventStart"));
    row(S::EventEnd, eventEnd_ = Value(memoryPage, "EventEnd"));
    row(S::FirstSample, firstSample_ = Value(memoryPage, "FirstSample"));
    row(S::LastSample, lastSample_ = Value(memoryPage, "LastSample"));
    row(S::FirstFat, firstFat_ = Value(memoryPage, "FirstFat"));
    row(S::LastFat, lastFat_ = Value(memoryPage, "LastFat"));
    row(S::EepromInUse, eepromInUse_ = Value(memoryPage, "EepromInUse"));
    row(S::DaysInMemory, days_ = Value(memoryPage, "DaysInMemory"));
    auto* update = Button(memoryPage, "Update");
    auto* resetFats = Button(memoryPage, "ResetFats");
    auto* testEeproms = Button(memoryPage, "TestEeproms");
    auto* reinit = Button(memoryPage, "ReinitEeprom");
    auto* memoryButtons = new QVBoxLayout;
    for (QPushButton* b : {update, resetFats, testEeproms, reinit})
        memoryButtons->addWidget(b);
    memoryButtons->addStretch();
    auto* memoryLayout = new QHBoxLayout(memoryPage);
    memoryLayout->addLayout(form);
    memoryLayout->addLayout(memoryButtons);
    pages_->addTab(memoryPage, QString());

    // Service mode
    auto* servicePage = new QWidget;
    servicePage->setObjectName(QStringLiteral("ServiceMode"));
    serviceMode_ = new QComboBox(servicePage);
    serviceMode_->setObjectName(QStringLiteral("Servicemode"));
    // Two empty entries: item 0 stands for on and item 1 for off. Their texts come from captions_,
    // and both the activated handler and EnterServiceMode use that same mapping.
    serviceMode_->addItems({QString(), QString()});
    coverMute_ = Button(servicePage, "ResetCovermute");
    offset_ = new QComboBox(servicePage);
    offset_->setObjectName(QStringLiteral("TestOffset"));
    // The offsets are listed in TestOffsets order, so a box index maps straight back to
    // TestOffsets[index] in TestOffsetChosen and ShowOutputLevel.
    for (const TestOffset& o : TestOffsets)
        offset_->addItem(QString::fromLatin1(o.text));
    serial_ = new QLineEdit(servicePage);
    serial_->setObjectName(QStringLiteral("SerNR"));
    // The field allows at most 8 characters; whether the text is a valid serial number is decided
    // only by ParseSerialNumber when it is stored.
    serial_->setMaxLength(8);
    auto* storeSerial = Button(servicePage, "StoreSerial");
    auto* serviceForm = new QFormLayout(servicePage);
    const auto serviceRow = [&](const LanguageEntry& caption, QWidget* field) {
        auto* label = new QLabel(servicePage);
        Caption(label, caption);
        serviceForm->addRow(label, field);
    };
    serviceRow(S::Servicemode, serviceMode_);
    serviceRow(S::TestOutputOffset, offset_);
    serviceRow(S::SerialNumber, serial_);
    serviceForm->addRow(QString(), storeSerial);
    serviceForm->addRow(QString(), coverMute_);
    pages_->addTab(servicePage, QString());

    Caption(this, S::Caption);
    captions_.Add([this](const QString& t) { pages_->setTabText(NotesPage, t); }, S::NotesPage);
    captions_.Add([this](const QString& t) { pages_->setTabText(MemoryPage, t); }, S::MemoryPage);
    captions_.Add([this](const QString& t) { pages_->setTabText(ServicePage, t); }, S::ServicePage);
    // The placeholder shows while no note is selected, which is the state OnListed and RemoveClick
    // leave behind with index -1.
    captions_.Add([this](const QString& t) { noteBox_->setPlaceholderText(t); }, S::SelectNote);
    captions_.Add([this](const QString& t) { serviceMode_->setItemText(0, t); }, S::On);
    captions_.Add([this](const QString& t) { serviceMode_->setItemText(1, t); }, S::Off);
    Caption(subjectLabel_, S::Subject);
    Caption(addNew_, S::AddNew);
    Caption(remove_, S::Remove);
    Caption(done_, S::Done);
    Caption(format_, S::FormatDatablock);
    Caption(update, S::Update);
    Caption(resetFats, S::ResetFats);
    Caption(testEeproms, S::TestEeproms);
    Caption(reinit, S::ReinitEeprom);
    Caption(coverMute_, S::ResetCovermute);
    Caption(storeSerial, S::StoreSerial);

    connect(pages_, &QTabWidget::currentChanged, this, &ServiceDialog::PageControlChange);
    connect(noteBox_, &QComboBox::activated, this, &ServiceDialog::NoteBoxClick);
    connect(addNew_, &QPushButton::clicked, this, &ServiceDialog::AddNewClick);
    connect(done_, &QPushButton::clicked, this, &ServiceDialog::DoneButClick);
    connect(remove_, &QPushButton::clicked, this, &ServiceDialog::RemoveClick);
    connect(format_, &QPushButton::clicked, this, &ServiceDialog::FormatClick);
    connect(update, &QPushButton::clicked, this, &ServiceDialog::UpdateMemory);
    connect(resetFats, &QPushButton::clicked, this, &ServiceDialog::ResetFatsClick);
    connect(testEeproms, &QPushButton::clicked, this, &ServiceDialog::TestEepromsClick);
    connect(reinit, &QPushButton::clicked, this, &ServiceDialog::ReinitEepromClick);
    // Choosing index 0 turns service mode on and index 1 turns it off, through the core; nothing
    // is written to memory here.
    connect(serviceMode_, &QComboBox::activated, this,
            [this](int index) { ctx_.core.SetServiceMode(index == 0); });
    connect(offset_, &QComboBox::activated, this, &ServiceDialog::TestOffsetChosen);
    connect(coverMute_, &QPushButton::clicked, this, &ServiceDialog::ResetCovermuteClick);
    connect(storeSerial, &QPushButton::clicked, this, &ServiceDialog::StoreSerialClick);
    // The button is there only while the limiter keeps the audio muted for
    // an opened cover; the status reports say when that starts and ends.
    connect(&ctx_.core, &ClientCore::CoverMuteChanged, coverMute_, &QWidget::setVisible);

    connect(&reader_, &NoteReader::Listed, this, &ServiceDialog::OnListed);
    connect(&reader_, &NoteReader::Failed, this, &ServiceDialog::OnNotesFailed);
    // An empty memo shows the NoData text rather than a blank box. Either way the controls come
    // back on, undoing the disable done in NoteBoxClick.
    connect(&reader_, &NoteReader::MemoRead, this, [this](const QString& memo) {
        memo_->setPlainText(memo.isEmpty() ? Text(S::NoData) : memo);
        EnableNoteControls(true);
    });

    auto& dispatch = ctx_.core.Dispatch();
    // The three pointer routes share one gate and one handler. This window takes their answers
    // only while it is visible and UpdateMemory still counts missing pointers, so answers after a
    // close or after all three arrived are not taken.
    const auto memoryActive = [this] { return isVisible() && pointersMissing_ > 0; };
    const auto pointers = [this](const MemoryAnswer& a) { OnPointers(a); };
    dispatch.AddMemoryConsumer(MemoryRoute::EventPointers, this, memoryActive, pointers);
    dispatch.AddMemoryConsumer(MemoryRoute::SamplePointers, this, memoryActive, pointers);
    dispatch.AddMemoryConsumer(MemoryRoute::FatPointers, this, memoryActive, pointers);
    dispatch.AddMemoryConsumer(
        MemoryRoute::TableOfContents, this, [this] { return isVisible() && tocPending_; },
        [this](const MemoryAnswer& a) { OnTocRecord(a); });
    // Only the first answer after ReadOutputLevel is taken. Clearing awaitingOutput_ first stops
    // later answers on this route from replacing output_.
    dispatch.AddMemoryConsumer(
        MemoryRoute::ServiceOutputLevel, this, [this] { return isVisible() && awaitingOutput_; },
        [this](const MemoryAnswer& a) {
            awaitingOutput_ = false;
            output_ = a.Byte(0);
            ShowOutputLevel();
        });
    // A language change rebuilds the placeholder, because its text embeds the level formatted for
    // the language.
    captions_.OnLanguage([this](int) { ShowOutputLevel(); });
}

// Every write in this window goes through here, straight to the device's memory, with no
// confirmation at this level.
void ServiceDialog::Write(uint8_t area, int32_t address, const QByteArray& bytes) {
    ctx_.core.StoreDataToEEPROM(area, address, bytes);
}

void ServiceDialog::Open() {
    show();
    raise();
    activateWindow();
}

// Order: base show, then the serial number from device info (empty when unknown), then the
// output-level read, then the notes page. Setting the index fires currentChanged, which enters
// Notes through PageControlChange. If Notes is already current no signal comes, so page_ is set
// and Notes is entered directly.
void ServiceDialog::showEvent(QShowEvent* event) {
    FeatureWindow::showEvent(event);
    const auto& serial = ctx_.core.Device().serialNumber;
    serial_->setText(serial ? QString::number(*serial) : QString());
    ReadOutputLevel();
    if (pages_->currentIndex() != NotesPage) {
        pages_->setCurrentIndex(NotesPage); // enters it
    } else {
        page_ = NotesPage;
        EnterNotes();
    }
}

// Closing writes the read output level back, which undoes any test offset. It also cancels note
// reading, lifts the busy state and clears both memory waits, so the consumers stop taking
// answers.
void ServiceDialog::closeEvent(QCloseEvent* event) {
    WriteBackOutput();
    reader_.Cancel();
    noteBusy_ = false;
    ctx_.host.ShowBusy(false);
    setEnabled(true);
    pointersMissing_ = 0;
    tocPending_ = false;
    event->accept();
}

// page_ still names the page being left. It is set to index before entering, so the page that is
// entered is the one recorded.
void ServiceDialog::PageControlChange(int index) {
    // Leaving a page first.
    if (page_ == NotesPage) {
        reader_.Cancel();
        if (noteBusy_) {
            noteBusy_ = false;
            ctx_.host.ShowBusy(false);
            setEnabled(true);
        }
    } else if (page_ == ServicePage) {
        WriteBackOutput();
    }
    page_ = index;
    switch (index) {
    case NotesPage:
        EnterNotes();
        break;
    case MemoryPage:
        UpdateMemory();
        break;
    case ServicePage:
        EnterServiceMode();
        break;
    default:
        break;
    }
}

// ---- Notes ---------------------------------------------------------------------------------

void ServiceDialog::EnableNoteControls(bool enabled) {
    // Add is allowed only while fewer than notes::Slots slots are used, and Remove only while at
    // least one note is listed. Passing false disables all three controls.
    addNew_->setEnabled(enabled && notes::UsedCount(lengths_) < notes::Slots);
    remove_->setEnabled(enabled && noteBox_->count() > 0);
    noteBox_->setEnabled(enabled);
}

// Format is offered only in service mode. The subject and Done controls stay hidden until
// AddNewClick, and the memo is read-only until then.
void ServiceDialog::EnterNotes() {
    format_->setVisible(ctx_.core.ServiceMode());
    done_->hide();
    subject_->hide();
    subjectLabel_->hide();
    addNew_->show();
    remove_->show();
    memo_->setReadOnly(true);
    memo_->clear();
    ListNotes();
}

// The whole window stays disabled and busy until OnListed or OnNotesFailed ends it;
// PageControlChange and closeEvent also end it when they cancel the reader.
void ServiceDialog::ListNotes() {
    noteBusy_ = true;
    setEnabled(false);
    ctx_.host.ShowBusy(true);
    reader_.ListNotes();
}

void ServiceDialog::OnListed(const notes::Lengths& lengths, const QStringList& subjects) {
    lengths_ = lengths;
    noteBox_->clear();
    noteBox_->addItems(subjects);
    // After listing, no note is selected, so the memo stays empty until one is picked.
    noteBox_->setCurrentIndex(-1);
    noteBusy_ = false;
    ctx_.host.ShowBusy(false);
    setEnabled(true);
    EnableNoteControls(true);
}

void ServiceDialog::OnNotesFailed() {
    noteBusy_ = false;
    ctx_.host.ShowBusy(false);
    setEnabled(true);
    EnableNoteControls(true);
    ctx_.prompts.Error(Text(txt::Error), Text(S::NotesNotRead));
}

// A box index n means the n-th used slot, because only used slots are listed. For example, with
// slots 0 and 2 used, index 1 gives slot 2. That slot's stored length goes to the reader. The
// controls stay off until MemoRead or Failed re-enables them.
void ServiceDialog::NoteBoxClick(int index) {
    const auto slot = notes::NthUsedSlot(lengths_, index);
    if (!slot)
        return;
    EnableNoteControls(false);
    memo_->setPlainText(Text(S::Wait));
    reader_.ReadMemo(*slot, lengths_[size_t(*slot)]);
}

// Switches to edit mode: subject and Done are shown, list actions are hidden and the memo becomes
// writable. Nothing is stored until Done.
void ServiceDialog::AddNewClick() {
    subject_->clear();
    subject_->show();
    subjectLabel_->show();
    remove_->hide();
    format_->hide();
    done_->show();
    memo_->setReadOnly(false);
    memo_->clear();
    noteBox_->setEnabled(false);
    addNew_->hide();
    subject_->setFocus();
}

// The note goes into the first free slot. The first byte of the first block becomes that slot's
// entry in lengths_, so Add is counted correctly before the device is listed again. The page then
// returns to read-only mode and relists.
void ServiceDialog::DoneButClick() {
    const auto slot = notes::FirstFreeSlot(lengths_);
    if (!slot) {
        // Never a sixteenth slot: it would lie over the owner information.
        ctx_.prompts.Error(Text(txt::Error), Text(S::NotesFull));
        return;
    }
    const auto writes = notes::NoteWrites(*slot, subject_->text(), memo_->toPlainText());
    for (const MemoryBlock& w : writes)
        Write(w.area, w.address, w.bytes);
    lengths_[size_t(*slot)] = uint8_t(writes.front().bytes[0]);
    subject_->hide();
    subjectLabel_->hide();
    remove_->show();
    format_->setVisible(ctx_.core.ServiceMode());
    done_->hide();
    memo_->setReadOnly(true);
    memo_->clear();
    addNew_->show();
    ListNotes();
}

void ServiceDialog::RemoveClick() {
    const auto slot = notes::NthUsedSlot(lengths_, noteBox_->currentIndex());
    if (!slot)
        return;
    // A single zero byte at the slot's address frees the slot. lengths_ is updated to 0 to match,
    // and the entry leaves the box without rereading the device.
    Write(mem::Area::External, notes::SlotAddress(*slot), QByteArray(1, '\0'));
    lengths_[size_t(*slot)] = 0;
    noteBox_->removeItem(noteBox_->currentIndex());
    noteBox_->setCurrentIndex(-1);
    memo_->clear();
    EnableNoteControls(true);
}

// Fills the whole note area with 0xFF, one BlockSize write at a time, from its start up to End().
// lengths_ is set to 0xFF for every slot to mirror the cleared memory, and the box is emptied.
void ServiceDialog::FormatClick() {
    const auto area = mem::NoteSlots.Whole();
    for (int32_t at = area.address; at < area.End(); at += notes::BlockSize)
        Write(area.area, at, QByteArray(notes::BlockSize, char(0xFF)));
    lengths_.fill(0xFF);
    noteBox_->clear();
    memo_->clear();
    EnableNoteControls(true);
}

// ---- Memory usage ----------------------------------------------------------------------------

void ServiceDialog::UpdateMemory() {
    // Clears the readouts and asks for the three pointer spans. pointersMissing_ counts the
    // answers still due, and OnPointers shows the values when it reaches zero. Clearing
    // tocPending_ drops any earlier record wait.
    for (QLabel* l : {eventStart_, eventEnd_, firstSample_, lastSample_, firstFat_, lastFat_,
                      eepromInUse_, days_})
        l->clear();
    pointers_ = {};
    pointersMissing_ = 3;
    tocPending_ = false;
    for (const auto& span : {mem::EventPointers, mem::SamplePointers, mem::FatPointers})
        ctx_.core.GetDataFromEEPROM(span.area, span.address, uint8_t(span.size));
}

// An answer that TakePointers rejects is ignored and does not count down. When the first and last
// FAT pointers differ, the days can be shown at once, without reading a record.
void ServiceDialog::OnPointers(const MemoryAnswer& a) {
    if (!TakePointers(pointers_, a.LinearAddress(), a.data))
        return;
    if (--pointersMissing_ > 0)
        return;
    if (pointers_.firstFat != pointers_.lastFat) {
        ShowMemory(false);
        return;
    }
    // Equal pointers: an empty log or a full ring; the record there tells.
    if (pointers_.firstFat >= mem::TableOfContents.count) {
        ShowMemory(false);
        return;
    }
    // Setting tocPending_ opens the table-of-contents consumer for the one record at firstFat.
    tocPending_ = true;
    const auto record = mem::TableOfContents.Record(pointers_.firstFat);
    ctx_.core.GetDataFromEEPROM(record.area, record.address, uint8_t(record.size));
}

void ServiceDialog::OnTocRecord(const MemoryAnswer& a) {
    // Only the record at firstFat is accepted; an answer for any other address leaves tocPending_
    // set.
    if (a.LinearAddress() != mem::TableOfContents.Record(pointers_.firstFat).address)
        return;
    tocPending_ = false;
    ShowMemory(TocRecordHasDate(a.data));
}

// The record flag matters only when the first and last FAT pointers are equal; otherwise the
// callers pass false. Eeprom in use shows "?" when EepromInUse gives no value for the last sample
// pointer.
void ServiceDialog::ShowMemory(bool recordAtFirstHasDate) {
    const MemoryPointers& p = pointers_;
    eventStart_->setText(QString::number(p.eventStart));
    eventEnd_->setText(QString::number(p.eventEnd));
    firstSample_->setText(QString::number(p.firstSample));
    lastSample_->setText(QString::number(p.lastSample));
    firstFat_->setText(QString::number(p.firstFat));
    lastFat_->setText(QString::number(p.lastFat));
    const auto eeprom = EepromInUse(p.lastSample);
    eepromInUse_->setText(eeprom ? QString::number(*eeprom) : QStringLiteral("?"));
    days_->setText(QString::number(DaysInMemory(p.firstFat, p.lastFat, recordAtFirstHasDate)));
}

// Returns true only when Yes is chosen; No is the default button, so pressing Enter does not
// erase.
bool ServiceDialog::ConfirmErase(const LanguageEntry& text) {
    return ctx_.prompts.Ask(Prompts::Kind::Warning, Text(S::ConfirmErasing), Text(text),
                            Prompts::Yes | Prompts::No, Prompts::No) == Prompts::Yes;
}

// Zeroes 8 bytes and then 4 bytes at LogPointers, then every 8-byte table-of-contents record. It
// then rereads the pointers so the page shows the emptied log.
void ServiceDialog::ResetFatsClick() {
    if (!ConfirmErase(S::EraseSamples))
        return;
    Write(mem::Area::External, mem::LogPointers.address, QByteArray(8, '\0'));
    Write(mem::Area::External, mem::LogPointers.address + 8, QByteArray(4, '\0'));
    for (int i = 0; i < mem::TableOfContents.count; ++i)
        Write(mem::Area::External, mem::TableOfContents.Record(i).address, QByteArray(8, '\0'));
    UpdateMemory();
}

// After the EraseAll warning, writes the test request byte into the settings and then queues a
// Reset.
void ServiceDialog::TestEepromsClick() {
    if (!ConfirmErase(S::EraseAll))
        return;
    Write(mem::Area::External, mem::settings::TestRequest.address,
          QByteArray(1, char(mem::settings::TestEepromsRequest)));
    ctx_.core.QueueCommand(Cmd::Reset);
}

void ServiceDialog::ReinitEepromClick() {
    if (!ConfirmErase(S::EraseAll))
        return;
    Write(mem::Area::External, mem::settings::StatusByte.address,
          QByteArray(1, char(mem::settings::ReinitRequest)));
    ctx_.core.QueueCommand(Cmd::Reset);
}

// Like ReinitEepromClick, but the history blocks are erased before the reinit request is written.
void ServiceDialog::ResetLimiterStatus() {
    if (!ConfirmErase(S::EraseAll))
        return;
    // The history goes before the reset: the limiter restarts on 80 and would
    // miss what followed it.
    for (const MemoryBlock& w : HistoryEraseWrites())
        Write(w.area, w.address, w.bytes);
    Write(mem::Area::External, mem::settings::StatusByte.address,
          QByteArray(1, char(mem::settings::ReinitRequest)));
    ctx_.core.QueueCommand(Cmd::Reset);
    // Our copy no longer matches: the next entry is recorded from fresh data.
    ctx_.core.Device().uploadHistory.reset();
}

// ---- Service mode --------------------------------------------------------------------------

void ServiceDialog::EnterServiceMode() {
    // Index 0 is on and 1 is off, as in the activated handler. With no offset selected, the
    // placeholder shows the output level once the read answers.
    serviceMode_->setCurrentIndex(ctx_.core.ServiceMode() ? 0 : 1);
    coverMute_->setVisible(ctx_.core.CoverMuted());
    offset_->setCurrentIndex(-1);
    ReadOutputLevel();
}

// output_ stays empty until the answer arrives, so a close or page change before then writes
// nothing back.
void ServiceDialog::ReadOutputLevel() {
    output_.reset();
    awaitingOutput_ = true;
    const auto& out = mem::settings::OutputLevel;
    ctx_.core.GetDataFromEEPROM(out.area, out.address, 1);
}

void ServiceDialog::ShowOutputLevel() {
    // Until an offset is chosen the box says what the output is now; an output
    // that is one of the offsets shows as that offset.
    offset_->setPlaceholderText(
        output_ ? Text(S::OutputNow).arg(LevelCodeText(*output_, ctx_.Language())) : QString());
    // An offset already chosen is kept. Otherwise the first TestOffsets entry whose code equals
    // the output is selected, and nothing is selected if no code matches.
    if (!output_ || offset_->currentIndex() >= 0)
        return;
    for (size_t i = 0; i < TestOffsets.size(); ++i)
        if (TestOffsets[i].code == *output_) {
            offset_->setCurrentIndex(int(i));
            return;
        }
}

void ServiceDialog::WriteBackOutput() {
    // Only a level that was read goes back; without one nothing is written.
    if (!output_)
        return;
    Write(mem::Area::External, mem::settings::OutputLevel.address, QByteArray(1, char(*output_)));
    ctx_.core.QueueCommand(Cmd::ReInit);
}

// An out-of-range index, including -1, writes nothing. The chosen code goes to OutputLevel, but
// output_ keeps the level that was read, so WriteBackOutput later restores it.
void ServiceDialog::TestOffsetChosen(int index) {
    if (index < 0 || index >= int(TestOffsets.size()))
        return;
    Write(mem::Area::External, mem::settings::OutputLevel.address,
          QByteArray(1, char(TestOffsets[size_t(index)].code)));
    ctx_.core.QueueCommand(Cmd::ReInit);
}

// Writes 0xFF to the cover-mute latch and queues ReInit. The button hides only when
// CoverMuteChanged reports false.
void ServiceDialog::ResetCovermuteClick() {
    Write(mem::CoverMuteLatch.area, mem::CoverMuteLatch.address, QByteArray(1, char(0xFF)));
    ctx_.core.QueueCommand(Cmd::ReInit);
}

// Rejects text that ParseSerialNumber cannot read, then asks for confirmation. It stores the
// number in the device info and writes three bytes, most significant first: 0x123456 is written as
// 0x12, 0x34, 0x56.
void ServiceDialog::StoreSerialClick() {
    const auto serial = ParseSerialNumber(serial_->text());
    if (!serial) {
        ctx_.prompts.Error(Text(txt::Error), Text(S::SerialInvalid));
        return;
    }
    if (ctx_.prompts.Ask(Prompts::Kind::Warning, Text(S::ConfirmSerial), Text(S::ChangeSerial),
                         Prompts::Yes | Prompts::No, Prompts::No) != Prompts::Yes)
        return;
    ctx_.core.Device().serialNumber = *serial;
    const char bytes[3] = {char(*serial >> 16), char(*serial >> 8), char(*serial)};
    Write(mem::SerialNumber.area, mem::SerialNumber.address, QByteArray(bytes, 3));
}

} // namespace lmt::client
