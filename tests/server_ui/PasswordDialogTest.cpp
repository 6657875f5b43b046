// The "Passwords" dialog: its Add/Delete rules and the file it writes on close.
#include "DesktopHarness.h"
#include <core/PasswordStore.h>
#include <ui/PasswordDialog.h>

#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>

using namespace lmt;
using namespace lmt::server;

namespace {

// Fixture for the Passwords dialog. The dialog is opened only through Open, so a test can save
// passwords first, and every widget is found by its object name.
struct Passwords : ::testing::Test {
    DesktopHarness h;
    PasswordDialog* dialog = nullptr;
    QLineEdit* edit = nullptr;
    QListWidget* ro = nullptr;
    QListWidget* rw = nullptr;
    QPushButton *addRo = nullptr, *delRo = nullptr, *addRw = nullptr, *delRw = nullptr;

    // Only starts the harness; each test calls Open itself, after any seeding it needs.
    void SetUp() override { ASSERT_TRUE(h.Start()); }

    // Opens the dialog through the menu action and looks up the widgets again. A failed ASSERT
    // here returns only from Open, and the test body carries on.
    void Open() {
        h.Menu().setPasswords->trigger();
        dialog = &h.windows->Passwords();
        ASSERT_TRUE(dialog->isVisible());
        edit = h.Find<QLineEdit>(*dialog, "NewPassword");
        ro = h.Find<QListWidget>(*dialog, "ReadOnlyList");
        rw = h.Find<QListWidget>(*dialog, "ReadWriteList");
        addRo = h.Find<QPushButton>(*dialog, "AddReadOnly");
        delRo = h.Find<QPushButton>(*dialog, "DeleteReadOnly");
        addRw = h.Find<QPushButton>(*dialog, "AddReadWrite");
        delRw = h.Find<QPushButton>(*dialog, "DeleteReadWrite");
        ASSERT_TRUE(edit && ro && rw && addRo && delRo && addRw && delRw);
    }
    // Enters the edit first, so the dialog's focus handling deselects the lists. It then clears
    // the text and types key by key, so the Add buttons are re-evaluated as the text changes.
    void Type(const QString& text) {
        Enter(edit);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // The user moves into a control.
    static void Enter(QWidget* w) {
        // sendEvent delivers the focus event synchronously to the widget, without depending on
        // which window is active.
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(w, &in);
    }
    // Item texts in the order the list holds them, which is the order the dialog sorted them.
    static QStringList Texts(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
};

} // namespace

// With an empty edit and nothing selected, all four buttons start disabled.
TEST_F(Passwords, AddAndDeleteRules) {
    Open();
    for (QPushButton* b : {addRo, delRo, addRw, delRw})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    Type(QStringLiteral("delta"));
    EXPECT_TRUE(addRo->isEnabled());
    EXPECT_TRUE(addRw->isEnabled());
    // A successful Add empties the edit, and with no text both Add buttons turn off.
    QTest::mouseClick(addRo, Qt::LeftButton);
    EXPECT_EQ(Texts(ro), QStringList{"delta"});
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(addRo->isEnabled());
    EXPECT_FALSE(addRw->isEnabled());

    // The same word in other letters is refused for both lists.
    Type(QStringLiteral("DELTA"));
    // "DELTA" matches the listed "delta" when letter case is ignored, so both Add buttons stay
    // off, not only read-only's.
    EXPECT_FALSE(addRo->isEnabled());
    EXPECT_FALSE(addRw->isEnabled());

    Type(QStringLiteral("Alpha"));
    QTest::mouseClick(addRo, Qt::LeftButton);
    Type(QStringLiteral("beta"));
    QTest::mouseClick(addRw, Qt::LeftButton);
    // "Alpha" comes before "delta" even though "d" is lower case: the sorting ignores letter case.
    EXPECT_EQ(Texts(ro), (QStringList{"Alpha", "delta"})) << "sorted, letter case aside";
    EXPECT_EQ(Texts(rw), QStringList{"beta"});

    // Selecting enables the list's Delete; entering the other list or the
    // edit deselects.
    Enter(ro);
    ro->item(0)->setSelected(true);
    EXPECT_TRUE(delRo->isEnabled());
    // Entering the read-write list clears the read-only selection, so only one Delete button is on
    // at a time.
    Enter(rw);
    rw->item(0)->setSelected(true);
    EXPECT_TRUE(ro->selectedItems().isEmpty());
    EXPECT_FALSE(delRo->isEnabled());
    EXPECT_TRUE(delRw->isEnabled());
    Enter(edit);
    EXPECT_TRUE(rw->selectedItems().isEmpty());
    EXPECT_FALSE(delRw->isEnabled());

    // Delete removes every selected entry.
    Enter(ro);
    // Both entries are selected, so one click removes both, and the read-write list is left as it
    // was.
    ro->selectAll();
    QTest::mouseClick(delRo, Qt::LeftButton);
    EXPECT_EQ(ro->count(), 0);
    EXPECT_FALSE(delRo->isEnabled());
    EXPECT_EQ(Texts(rw), QStringList{"beta"});
}

// Ten is the limit for each list on its own: with read-only full, Add for read-only is off while
// Add for read-write stays on, and deleting one entry turns it back on.
TEST_F(Passwords, TenEntriesFillAList) {
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("pass%1").arg(i);
    // Seeds ten read-only entries and no read-write ones before the dialog opens.
    ASSERT_TRUE(h.server->SavePasswords(ten, {}));
    Open();
    EXPECT_EQ(ro->count(), 10);
    Type(QStringLiteral("eleventh"));
    EXPECT_FALSE(addRo->isEnabled());
    EXPECT_TRUE(addRw->isEnabled());
    // Deleting one makes room again.
    Enter(ro);
    ro->item(3)->setSelected(true);
    QTest::mouseClick(delRo, Qt::LeftButton);
    // Typed again so the Add buttons are re-evaluated against the list that now has nine entries.
    Type(QStringLiteral("eleventh"));
    EXPECT_TRUE(addRo->isEnabled());
}

// Closing writes the file and updates the running server's store without a restart. The file
// always holds 21 records of RecordLength, although only two passwords were entered.
TEST_F(Passwords, CloseWritesTwentyOneRecordsAndTheServerUsesThemAtOnce) {
    ASSERT_FALSE(QFile::exists(h.options.passwordFile));
    Open();
    EXPECT_EQ(ro->count() + rw->count(), 0);
    Type(QStringLiteral("reader"));
    QTest::mouseClick(addRo, Qt::LeftButton);
    Type(QStringLiteral("Writer 2"));
    QTest::mouseClick(addRw, Qt::LeftButton);
    QSignalSpy saved(dialog, &PasswordDialog::Saved);
    ASSERT_TRUE(dialog->close());
    ASSERT_EQ(saved.count(), 1);
    // The first argument of Saved is true when the write succeeded.
    EXPECT_TRUE(saved.at(0).at(0).toBool());
    // A successful save shows no prompt at all.
    EXPECT_TRUE(h.prompts.Log().isEmpty());

    QFile file(h.options.passwordFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 21 * PasswordStore::RecordLength);

    EXPECT_TRUE(h.server->Passwords().IsReadOnly("reader"));
    EXPECT_TRUE(h.server->Passwords().IsReadWrite("Writer 2"));
    // The lookup is case-sensitive, unlike the duplicate rule for Add: "writer 2" is not the
    // stored "Writer 2".
    EXPECT_FALSE(h.server->Passwords().IsReadWrite("writer 2"));
    // A fresh store reading the file from disk shows the file itself holds the lists, not just the
    // server's memory.
    PasswordStore again;
    again.Load(h.options.passwordFile);
    EXPECT_EQ(again.ReadOnlyTexts(), QStringList{"reader"});
    EXPECT_EQ(again.ReadWriteTexts(), QStringList{"Writer 2"});

    // Showing the dialog again lists what was saved.
    Open();
    EXPECT_EQ(Texts(ro), QStringList{"reader"});
    EXPECT_EQ(Texts(rw), QStringList{"Writer 2"});
}

// The Close button goes through the same save path as closing the window: Saved fires once and the
// server knows "reader".
TEST_F(Passwords, CloseButtonSavesLikeTheCloseBox) {
    Open();
    Type(QStringLiteral("reader"));
    QTest::mouseClick(addRo, Qt::LeftButton);
    QSignalSpy saved(dialog, &PasswordDialog::Saved);
    QTest::mouseClick(h.Find<QPushButton>(*dialog, "CloseButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_TRUE(h.server->Passwords().IsReadOnly("reader"));
}

// The password file lives in a subfolder that is removed after start, so the write on close fails.
// The result is Saved(false), one error prompt, and the server keeps "old" without taking in
// "new".
TEST(PasswordFile, ThatCannotBeWrittenKeepsTheOldLists) {
    DesktopHarness h;
    ASSERT_TRUE(QDir(h.dir.path()).mkdir(QStringLiteral("sub")));
    h.options.passwordFile = h.dir.filePath(QStringLiteral("sub/LMT9.SPF"));
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.server->SavePasswords({QStringLiteral("old")}, {}));
    // The folder goes away under the running server.
    ASSERT_TRUE(QDir(h.dir.filePath(QStringLiteral("sub"))).removeRecursively());

    h.Menu().setPasswords->trigger();
    PasswordDialog& d = h.windows->Passwords();
    // Typed without entering the edit first; Add works here without the focus step.
    QTest::keyClicks(h.Find<QLineEdit>(d, "NewPassword"), QStringLiteral("new"));
    QTest::mouseClick(h.Find<QPushButton>(d, "AddReadOnly"), Qt::LeftButton);
    QSignalSpy saved(&d, &PasswordDialog::Saved);
    d.close();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_FALSE(saved.at(0).at(0).toBool());
    ASSERT_EQ(h.prompts.Log().size(), 1);
    EXPECT_EQ(h.prompts.Log()[0].kind, Prompts::Kind::Error);
    EXPECT_TRUE(h.server->Passwords().IsReadOnly("old"));
    EXPECT_FALSE(h.server->Passwords().IsReadOnly("new"));
}

// Passwords show as dots until "Show" is ticked, the typed one and the listed
// ones; the next opening starts masked again. What is kept is the real text.
TEST_F(Passwords, MaskedUntilShown) {
    // A nine-character entry, so masking can be checked by counting dots.
    ASSERT_TRUE(h.server->SavePasswords({QStringLiteral("bar staff")}, {}));
    Open();
    QCheckBox* show = h.Find<QCheckBox>(*dialog, "ShowPasswords");
    ASSERT_NE(show, nullptr);
    // Returns the text the list's delegate would draw for a row, while the item's data still holds
    // the real password.
    auto shown = [](QListWidget* list, int row) {
        auto* delegate = qobject_cast<QStyledItemDelegate*>(list->itemDelegate());
        return delegate->displayText(list->item(row)->data(Qt::DisplayRole), QLocale());
    };
    Type(QStringLiteral("night"));
    EXPECT_FALSE(show->isChecked());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // Masked by default: nine characters give nine dots (U+25CF).
    EXPECT_EQ(shown(ro, 0), QString(9, QChar(0x25CF)));

    // One tick switches both the edit's echo mode and the list's displayed text.
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(shown(ro, 0), QStringLiteral("bar staff"));

    // Added while shown; the store receives the real text "night", not dots.
    QTest::mouseClick(addRw, Qt::LeftButton);
    dialog->close();
    EXPECT_EQ(h.server->Passwords().ReadWriteTexts(), QStringList{"night"});
    Open();
    // The same dialog object is opened again, so show still points at its box, which is unticked
    // again on opening.
    EXPECT_FALSE(show->isChecked());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // "night" has five characters, so it shows as five dots.
    EXPECT_EQ(shown(rw, 0), QString(5, QChar(0x25CF)));
}
