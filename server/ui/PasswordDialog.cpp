/*
 * Implements a top-level window for editing two password lists, read only and read and write, kept
 * in step with the server's password store. Each opening reloads both lists from the store and
 * resets the editor to empty and masked. Each close hands both lists to the server to save and
 * signals the result. The Add buttons follow the typed text through AddEnabled, the Delete buttons
 * follow the selection, and a focus filter keeps a selection in at most one list at a time. A
 * delegate on each list draws dots in place of the text while the item text itself stays intact.
 */
#include "PasswordDialog.h"

#include "Prompts.h"
#include <core/PasswordStore.h>
#include <core/Server.h>
#include <ui/AppIcons.h>
#include <ui/PasswordRules.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace lmt::server {

namespace {

// The lists sort alphabetically without regard to letter case, as list boxes
// do; entries that differ only in case cannot both be there.
class SortedItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    // Orders first ignoring case, then breaks ties by exact code units, so the order stays strict.
    // "abc" comes before "ABD" by the first test. For "abc" against "ABC" the case-insensitive
    // compare gives 0, and "ABC" comes first because 'A' sorts below 'a'.
    bool operator<(const QListWidgetItem& other) const override {
        const int c = text().compare(other.text(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : text() < other.text();
    }
};

// Draws each entry as one dot per character while masked; the entry itself
// keeps its text (sorting, saving and deleting work on that).
class MaskingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set through SetMasked for both lists together and read on every repaint, so a change needs a
    // viewport update before it shows.
    bool masked = true;
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        if (!masked)
            return QStyledItemDelegate::displayText(value, locale);
        // The count is in UTF-16 code units, so a character outside the Basic Multilingual Plane
        // shows as two dots.
        return QString(value.toString().size(), QChar(0x25CF));
    }
};

// The list has sorting enabled, so the item lands in its sorted place rather than at the end; the
// list takes ownership of it.
void AddEntry(QListWidget* list, const QString& text) {
    list->addItem(new SortedItem(text));
}

// Returns texts in the list's current sorted row order, read from the items and not the delegate,
// so masking never affects saved or compared values.
QStringList Entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QListWidget* MakeList(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(true);
    // Each list owns its own delegate; SetMasked later casts the list's delegate back to this
    // type.
    list->setItemDelegate(new MaskingDelegate(list));
    // Ten entries of up to twenty characters fit without scrolling.
    const QFontMetrics fm(list->font());
    list->setMinimumSize(fm.horizontalAdvance(QLatin1Char('W')) * 14, fm.height() * 11);
    return list;
}

QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Starts disabled; the dialog enables each button only when its list's rules or selection
    // allow it.
    b->setEnabled(false);
    b->setAutoDefault(false);
    return b;
}

} // namespace

PasswordDialog::PasswordDialog(Server& server, Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), server_(server), prompts_(prompts) {
    setObjectName(QStringLiteral("Passwords"));
    setWindowTitle(QStringLiteral("Passwords"));
    setWindowIcon(ApplicationIcon());

    readOnly_ = MakeList("ReadOnlyList", this);
    readWrite_ = MakeList("ReadWriteList", this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("NewPassword"));
    edit_->setMaxLength(PasswordStore::MaxLength);
    show_ = new QCheckBox(QStringLiteral("Show"), this);
    show_->setObjectName(QStringLiteral("ShowPasswords"));
    addReadOnly_ = MakeButton(QStringLiteral("Add"), "AddReadOnly", this);
    deleteReadOnly_ = MakeButton(QStringLiteral("Delete"), "DeleteReadOnly", this);
    addReadWrite_ = MakeButton(QStringLiteral("Add"), "AddReadWrite", this);
    deleteReadWrite_ = MakeButton(QStringLiteral("Delete"), "DeleteReadWrite", this);

    auto* grid = new QGridLayout(this);
    auto* newLabel = new QLabel(QStringLiteral("Enter new password:"), this);
    newLabel->setBuddy(edit_);
    grid->addWidget(newLabel, 0, 0, 1, 2);
    grid->addWidget(edit_, 1, 0, 1, 3);
    // As wide as its text, so a click beside it does not toggle it.
    grid->addWidget(show_, 1, 3, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Read only passwords:"), this), 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Read and write passwords:"), this), 2, 2, 1, 2);
    grid->addWidget(readOnly_, 3, 0, 1, 2);
    grid->addWidget(readWrite_, 3, 2, 1, 2);
    grid->addWidget(addReadOnly_, 4, 0);
    grid->addWidget(deleteReadOnly_, 4, 1);
    grid->addWidget(addReadWrite_, 4, 2);
    grid->addWidget(deleteReadWrite_, 4, 3);
    // Close saves, as the window's close box does.
    auto* closeButton = MakeButton(QStringLiteral("Close"), "CloseButton", this);
    closeButton->setEnabled(true);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    grid->addWidget(closeButton, 5, 3);
    // Fixes the window at the layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(edit_, &QLineEdit::textChanged, this, &PasswordDialog::UpdateAddButtons);
    connect(show_, &QCheckBox::toggled, this, [this](bool shown) { SetMasked(!shown); });
    // Applies masking once before the first show; showEvent applies it again at each opening.
    SetMasked(true);
    connect(addReadOnly_, &QPushButton::clicked, this, [this] { Add(readOnly_); });
    connect(addReadWrite_, &QPushButton::clicked, this, [this] { Add(readWrite_); });
    connect(deleteReadOnly_, &QPushButton::clicked, this,
            [this] { Delete(readOnly_, deleteReadOnly_); });
    connect(deleteReadWrite_, &QPushButton::clicked, this,
            [this] { Delete(readWrite_, deleteReadWrite_); });
    connect(readOnly_, &QListWidget::itemSelectionChanged, this,
            [this] { deleteReadOnly_->setEnabled(!readOnly_->selectedItems().isEmpty()); });
    connect(readWrite_, &QListWidget::itemSelectionChanged, this,
            [this] { deleteReadWrite_->setEnabled(!readWrite_->selectedItems().isEmpty()); });
    // Focus changes in these three widgets go through eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(readOnly_), static_cast<QWidget*>(readWrite_),
                       static_cast<QWidget*>(edit_)})
        w->installEventFilter(this);
}

QStringList PasswordDialog::ReadOnlyEntries() const {
    return Entries(readOnly_);
}
QStringList PasswordDialog::ReadWriteEntries() const {
    return Entries(readWrite_);
}

bool PasswordDialog::Masked() const {
    // Reports from the check box, not the delegates; SetMasked keeps the two in step.
    return !show_->isChecked();
}

void PasswordDialog::SetMasked(bool masked) {
    edit_->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    for (QListWidget* list : {readOnly_, readWrite_}) {
        // The cast holds only because MakeList gave every list a MaskingDelegate.
        static_cast<MaskingDelegate*>(list->itemDelegate())->masked = masked;
        list->viewport()->update();
    }
}

void PasswordDialog::showEvent(QShowEvent* event) {
    const PasswordStore& store = server_.Passwords();
    // Clears before refilling so entries from a previous opening cannot appear twice.
    readOnly_->clear();
    readWrite_->clear();
    for (const QString& p : store.ReadOnlyTexts())
        AddEntry(readOnly_, p);
    for (const QString& p : store.ReadWriteTexts())
        AddEntry(readWrite_, p);
    // Clearing the edit emits textChanged, which runs UpdateAddButtons with empty text. The loop
    // below still disables every button, the Delete ones included, since the reload left no
    // selection.
    edit_->clear();
    show_->setChecked(false); // masked at every opening
    SetMasked(true);
    for (QPushButton* b : {addReadOnly_, deleteReadOnly_, addReadWrite_, deleteReadWrite_})
        b->setEnabled(false);
    QWidget::showEvent(event);
}

void PasswordDialog::UpdateAddButtons() {
    const QString text = edit_->text();
    const QStringList ro = ReadOnlyEntries();
    const QStringList rw = ReadWriteEntries();
    addReadOnly_->setEnabled(AddEnabled(text, ro, rw));
    // The two calls swap target and other. A text found in either list, ignoring case, disables
    // both Add buttons, while a full target disables only its own.
    addReadWrite_->setEnabled(AddEnabled(text, rw, ro));
}

void PasswordDialog::Add(QListWidget* list) {
    const QString text = edit_->text();
    const QStringList target = Entries(list);
    const QStringList other = Entries(list == readOnly_ ? readWrite_ : readOnly_);
    // Re-checks the same rule that enables the button, against the lists as they are now.
    if (!AddEnabled(text, target, other))
        return;
    AddEntry(list, text);
    // Clearing emits textChanged and reruns UpdateAddButtons; the two lines below also disable the
    // Add buttons directly.
    edit_->clear();
    addReadOnly_->setEnabled(false);
    addReadWrite_->setEnabled(false);
}

void PasswordDialog::Delete(QListWidget* list, QPushButton* deleteButton) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // The selection is copied first and each item's row is looked up again, because every removal
    // shifts the rows after it.
    for (QListWidgetItem* item : selected)
        delete list->takeItem(list->row(item));
    deleteButton->setEnabled(false);
    // A freed place or a removed twin may allow the typed password now.
    UpdateAddButtons();
}

bool PasswordDialog::eventFilter(QObject* watched, QEvent* event) {
    // Entering one list clears the other's selection and disables its Delete, so at most one
    // Delete is active; entering the edit clears both lists.
    if (event->type() == QEvent::FocusIn) {
        if (watched == readOnly_) {
            readWrite_->clearSelection();
            deleteReadWrite_->setEnabled(false);
        } else if (watched == readWrite_) {
            readOnly_->clearSelection();
            deleteReadOnly_->setEnabled(false);
        } else if (watched == edit_) {
            readOnly_->clearSelection();
            readWrite_->clearSelection();
            deleteReadOnly_->setEnabled(false);
            deleteReadWrite_->setEnabled(false);
        }
    }
    // Passes the event on, so the watched widgets still receive focus as usual.
    return QWidget::eventFilter(watched, event);
}

void PasswordDialog::closeEvent(QCloseEvent* event) {
    QString error;
    const bool ok = server_.SavePasswords(ReadOnlyEntries(), ReadWriteEntries(), &error);
    // The window closes whether or not saving worked. On failure the error box names the file, as
    // in "Cannot write" followed by the file, a colon and the reason.
    event->accept();
    if (!ok)
        prompts_.Error(QStringLiteral("Error"), QStringLiteral("Cannot write ") +
                                                    server_.PasswordFile() + QStringLiteral(": ") +
                                                    error);
    // Sent after any error box, carrying the save result.
    Q_EMIT Saved(ok);
}

} // namespace lmt::server
