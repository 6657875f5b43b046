#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lmt {
class Prompts;
}

namespace lmt::server {

class Server;

// "Passwords": the read-only and the read-and-write passwords. Each list is
// sorted and multi-select with an "Add" and a "Delete" under it; the new
// password is typed above. The lists are filled from the store on showing and
// saved to LMT9.SPF on every close, without asking; the new lists take effect
// for the next password a client sends. Passwords show as dots, the typed one
// and the listed ones, until "Show" is ticked; each opening starts masked.
class PasswordDialog : public QWidget {
    Q_OBJECT
public:
    PasswordDialog(Server& server, Prompts& prompts, QWidget* parent = nullptr);

    QStringList ReadOnlyEntries() const;
    QStringList ReadWriteEntries() const;
    bool Masked() const;

Q_SIGNALS:
    // The lists were saved (ok) or the file could not be written.
    void Saved(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateAddButtons();
    void Add(QListWidget* list);
    void Delete(QListWidget* list, QPushButton* deleteButton);
    void SetMasked(bool masked);

    Server& server_;
    Prompts& prompts_;
    QListWidget* readOnly_;
    QListWidget* readWrite_;
    QLineEdit* edit_;
    QCheckBox* show_;
    QPushButton* addReadOnly_;
    QPushButton* deleteReadOnly_;
    QPushButton* addReadWrite_;
    QPushButton* deleteReadWrite_;
};

} // namespace lmt::server
