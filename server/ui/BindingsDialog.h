#pragma once

#include <QWidget>

class QListWidget;

namespace lmt {
class Prompts;
}

namespace lmt::server {

class Server;

// "Server binding": the machine's IPv4 addresses (and 127.0.0.1) in a sorted
// check list, the ones the TCP server is bound to checked. Closing it with
// nothing checked is refused with an error box; otherwise the checked
// addresses are written as BindToIP1... and, when they differ from the
// current bindings and the user agrees, both servers are bound to them anew.
// OK closes the same way; Cancel closes and changes nothing.
class BindingsDialog : public QWidget {
    Q_OBJECT
public:
    BindingsDialog(Server& server, Prompts& prompts, QWidget* parent = nullptr);

    // Fills the list; the desktop calls it before showing (tests too).
    void Fill(const QStringList& localAddresses, const QStringList& bound);
    QStringList Checked() const;
    QListWidget* List() const { return list_; }

Q_SIGNALS:
    // The dialog closed (the main window is enabled again).
    void Finished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Server& server_;
    Prompts& prompts_;
    QListWidget* list_;
    bool discard_ = false; // Cancel: close without taking the checks over
};

} // namespace lmt::server
