/*
 * Reads, shows and optionally rewrites the venue's owner text fields. OwnerInfoClick opens the
 * window. Each showEvent clears the fields and requests the owner area in kBlocks equal reads.
 * OnBlock copies each routed answer into the core's device cache and advances the ReadingData
 * progress, and OnReadFinished decodes the cache into the fields once every block has arrived.
 * Closing goes through closeEvent, which may ask to abort a read or to upload changes; Upload
 * hands the writes to UploadMarked, and Finish hides the window, restores the opener and emits
 * Closed.
 */
#include <features/OwnersDialog.h>

#include <features/FinishButtons.h>
#include <features/MarkedUpload.h>
#include <features/OwnersTexts.h>
#include <features/UploadTexts.h>

#include <core/ClientTexts.h>

#include <MemoryMap.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace lmt::client {

namespace {
constexpr int kBlocks = mem::OwnerInformation.size / OwnerReadBlock; // 30
} // namespace

OwnersDialog::OwnersDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TOwnersForm")),
      reading_(context.core.Watchdog(), ReadingData::Owners) {
    const char* editNames[OwnerFieldCount] = {"CompanyName", "CompanyAdress", "CompanyZip",
                                              "CompanyPlace", "CompanyTel"};
    const char* labelNames[OwnerFieldCount] = {"CompName", "CompAdress", "CompZip", "CompPlace",
                                               "CompTel"};
    const LanguageEntry* captions[OwnerFieldCount] = {&txt::owner::Name, &txt::owner::Address,
                                                      &txt::owner::ZipCode, &txt::owner::Place,
                                                      &txt::owner::Telephone};
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < OwnerFieldCount; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(labelNames[i]));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editNames[i]));
        // Typing is capped at OwnerFieldLength characters, and the edit is made wide enough to
        // show about that many average characters.
        edit->setMaxLength(OwnerFieldLength);
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * OwnerFieldLength);
        label->setBuddy(edit);
        Caption(label, *captions[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        edits_[size_t(i)] = edit;
    }
    readingLabel_ = new QLabel(this);
    readingLabel_->setObjectName(QStringLiteral("Readingdata"));
    readingLabel_->hide();
    // "Back" is this window's word for closing; it leads back to the settings.
    finish_ = new FinishButtons(this, captions_, ctx_.Language(), txt::owner::Back, "Back");
    grid->addWidget(readingLabel_, OwnerFieldCount, 0, 1, 2);
    grid->addWidget(finish_, OwnerFieldCount + 1, 0, 1, 2);

    Caption(this, txt::owner::Caption);
    Caption(readingLabel_, txt::ReadingData);

    connect(&reading_, &ReadingData::PanelVisibilityChanged, readingLabel_, &QWidget::setVisible);
    connect(&reading_, &ReadingData::Finished, this, &OwnersDialog::OnReadFinished);
    connect(&reading_, &ReadingData::CloseRequested, this, &QWidget::close);
    ctx_.core.Dispatch().AddMemoryConsumer(
        MemoryRoute::OwnerInformation, this, [this] { return isVisible(); },
        [this](const MemoryAnswer& a) { OnBlock(a); });
}

void OwnersDialog::OwnerInfoClick(QWidget* opener, bool editable) {
    // A second click while the window is open does nothing, so the first opener stays the one that
    // gets restored.
    if (isVisible())
        return;
    editable_ = editable;
    finish_->SetWriting(editable);
    opener_ = opener;
    // This flag is kept apart from opener_ because the QPointer turns null if the opener is
    // destroyed. Finish then still hides the window instead of taking the tool-window path.
    hasOpener_ = opener != nullptr;
    if (hasOpener_) {
        opener->setEnabled(false);
        show();
        raise();
        activateWindow();
    } else {
        OpenAsTool();
    }
}

void OwnersDialog::showEvent(QShowEvent* event) {
    filled_ = false;
    recording_ = false;
    // Every show starts a fresh read: no block received, nothing filled, and the edits empty and
    // read-only unless editable.
    received_.assign(kBlocks, false);
    for (QLineEdit* e : edits_) {
        e->clear();
        e->setReadOnly(!editable_);
    }
    if (!ctx_.core.Device().ownerInformation)
        ctx_.core.Device().ownerInformation = QByteArray(mem::OwnerInformation.size, '\0');
    reading_.Begin(kBlocks);
    for (int i = 0; i < kBlocks; ++i)
        ctx_.core.GetDataFromEEPROM(mem::Area::External,
                                    mem::OwnerInformation.address + OwnerReadBlock * i,
                                    OwnerReadBlock);
    FeatureWindow::showEvent(event);
}

void OwnersDialog::OnBlock(const MemoryAnswer& a) {
    const int32_t offset = a.LinearAddress() - mem::OwnerInformation.address;
    // Only an external-area answer of exactly one block, aligned to a block boundary inside the
    // owner area, is taken, and only while the reading panel is up.
    if (a.Area() != mem::Area::External || a.count != OwnerReadBlock ||
        a.data.size() != OwnerReadBlock || offset % OwnerReadBlock != 0 || offset < 0 ||
        offset >= mem::OwnerInformation.size || !reading_.PanelVisible())
        return;
    const auto block = size_t(offset / OwnerReadBlock);
    // A repeated answer for the same block is ignored, so Step counts each block once.
    if (received_[block])
        return;
    received_[block] = true;
    QByteArray bytes = a.data;
    bytes.replace(char(0xFF), '\0'); // erased memory reads as the end of a text
    auto& buffer = ctx_.core.Device().ownerInformation;
    if (!buffer)
        buffer = QByteArray(mem::OwnerInformation.size, '\0');
    buffer->replace(offset, OwnerReadBlock, bytes);
    reading_.Step();
}

void OwnersDialog::OnReadFinished() {
    // Finished also when the user gave up waiting: the fields stay empty then.
    if (std::find(received_.begin(), received_.end(), false) != received_.end())
        return;
    const auto& buffer = ctx_.core.Device().ownerInformation;
    // asRead_ keeps the decoded texts so that closing can tell whether the user changed anything.
    asRead_ = DecodeOwnerInformation(buffer ? QByteArrayView(*buffer) : QByteArrayView());
    for (int i = 0; i < OwnerFieldCount; ++i)
        edits_[size_t(i)]->setText(asRead_[size_t(i)]);
    filled_ = true;
}

OwnerFields OwnersDialog::Entered() const {
    OwnerFields fields;
    for (int i = 0; i < OwnerFieldCount; ++i)
        fields[size_t(i)] = edits_[size_t(i)]->text();
    return fields;
}

void OwnersDialog::closeEvent(QCloseEvent* event) {
    // Qt's close is always refused. The window is hidden or closed only by Finish, either here or
    // later from Upload's callback.
    event->ignore();
    // While the history is being recorded, close requests are ignored until the callback calls
    // Finish.
    if (recording_)
        return;
    // The abort question comes only while the reading panel is up and the watchdog has not already
    // given up. Answering No keeps the window open.
    if (reading_.PanelVisible() && !ctx_.core.Watchdog().ReadAbort()) {
        if (!ctx_.prompts.YesNo(Text(txt::upload::DownloadingInProgress),
                                Text(txt::upload::AbortTransmission)))
            return;
    } else if (editable_ && filled_ && Entered() != asRead_) {
        // This applies to changed fields after a complete, editable read. Yes uploads and finishes
        // once recording is done; No closes and discards the changes.
        if (ctx_.prompts.YesNo(Text(txt::SettingsChangedBang), Text(txt::UploadNewSettings))) {
            Upload(Entered());
            return;
        }
    }
    Finish();
}

void OwnersDialog::Upload(const OwnerFields& fields) {
    const std::vector<MemoryBlock> blocks = OwnerInformationWrites(fields);
    // The core's cached copy is updated at each write's offset in the owner area, so it matches
    // what was written.
    for (const MemoryBlock& w : blocks)
        if (auto& buffer = ctx_.core.Device().ownerInformation)
            buffer->replace(w.address - mem::OwnerInformation.address, int(w.bytes.size()),
                            w.bytes);
    // This is set before the upload so that closeEvent refuses closes until the upload's callback
    // runs.
    recording_ = true;
    UploadMarked(ctx_, this, blocks, HistoryMark::SystemSettings, Activation::None, [this](bool) {
        recording_ = false;
        Finish();
    });
}

// filled_ is cleared so a later close does not compare against a read that no longer applies.
// Closed is emitted on both paths.
void OwnersDialog::Finish() {
    reading_.Hide();
    filled_ = false;
    if (hasOpener_) {
        hide();
        if (opener_) {
            opener_->setEnabled(true);
            opener_->raise();
            opener_->activateWindow();
        }
    } else {
        CloseTool();
    }
    Q_EMIT Closed();
}

} // namespace lmt::client
