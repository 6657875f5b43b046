/*
 * Runs the server-binding window. Each show refills the check list with the server's local
 * addresses, checked where the TCP server is bound now. Closing it by OK or the close box checks
 * the choice and applies it in closeEvent, while Cancel sets discard_ so closeEvent skips all of
 * that. Once at least one address is checked, the addresses are saved to the settings; the servers
 * are bound anew only when the addresses differ from the current bindings and the user agrees.
 * Finished is emitted on every close that goes through.
 */
#include "BindingsDialog.h"

#include "Prompts.h"
#include <core/ClientHub.h>
#include <core/Server.h>
#include <core/ServerSettings.h>
#include <ui/AppIcons.h>
#include <ui/BindingRules.h>

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmt::server {

namespace {
// The addresses the TCP server listens on now (none while it is off).
QStringList BoundAddresses(Server& server) {
    QStringList out;
    // An inactive hub counts as bound to nothing, which makes BindingsChanged report a change.
    if (!server.Clients().Active())
        return out;
    for (const QHostAddress& a : server.Clients().Bindings())
        out << a.toString();
    return out;
}
} // namespace

BindingsDialog::BindingsDialog(Server& server, Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), server_(server), prompts_(prompts) {
    setObjectName(QStringLiteral("ServerBinding"));
    setWindowTitle(QStringLiteral("Server binding"));
    setWindowIcon(ApplicationIcon());
    auto* label = new QLabel(QStringLiteral("Select one or more IP addresses to bind to:"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("AddressList"));
    list_->setSortingEnabled(true);
    list_->setMinimumHeight(list_->fontMetrics().height() * 8);
    label->setBuddy(list_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list_, 1);
    // OK closes as the window's close box does; Cancel closes without a change.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QWidget::close);
    // discard_ is reset in closeEvent, so the next close applies again.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        discard_ = true;
        close();
    });
    layout->addWidget(buttons);
}

void BindingsDialog::Fill(const QStringList& localAddresses, const QStringList& bound) {
    // The list is cleared first, so repeated shows do not add duplicates; sorting orders the items
    // by their address text.
    list_->clear();
    for (const QString& a : localAddresses) {
        auto* item = new QListWidgetItem(a, list_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(bound.contains(a) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList BindingsDialog::Checked() const {
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            out << list_->item(i)->text();
    return out;
}

void BindingsDialog::showEvent(QShowEvent* event) {
    Fill(server_.LocalAddresses(), BoundAddresses(server_));
    QWidget::showEvent(event);
}

void BindingsDialog::closeEvent(QCloseEvent* event) {
    if (discard_) {
        discard_ = false;
        event->accept();
        Q_EMIT Finished();
        return;
    }
    const QStringList checked = Checked();
    if (checked.isEmpty()) {
        prompts_.Error(QStringLiteral("Error"),
                       QStringLiteral("At least one IP-adress has to be checked!"));
        // Ignoring the event keeps the window open, and Finished is not emitted, so the main
        // window stays disabled.
        event->ignore();
        return;
    }
    event->accept();
    // The checked addresses are saved before the question, so they are kept even when the user
    // declines to rebind now.
    server_.Settings().SetBindAddresses(checked);
    if (BindingsChanged(BoundAddresses(server_), checked)) {
        bool apply = false;
        // With no clients connected, a plain OK prompt is shown. With clients connected, Yes and
        // No are offered with No as the default, because rebinding disconnects every client.
        if (server_.Clients().ConnectedClients() == 0) {
            apply = prompts_.Ask(Prompts::Kind::Question, QStringLiteral("Question"),
                                 QStringLiteral("Update server bindings?"), Prompts::Ok,
                                 Prompts::Ok) == Prompts::Ok;
        } else {
            apply = prompts_.Ask(Prompts::Kind::Question, QStringLiteral("Question"),
                                 QStringLiteral("Update server bindings?\rWhen you click yes all "
                                                "active connection will be disconnected!"),
                                 Prompts::Yes | Prompts::No, Prompts::No) == Prompts::Yes;
        }
        if (apply) {
            // ApplyBindings returns an empty text on success, and an error text otherwise.
            const QString error = server_.ApplyBindings(checked);
            if (!error.isEmpty())
                prompts_.Error(QStringLiteral("Error!"), error);
        }
    }
    Q_EMIT Finished();
}

} // namespace lmt::server
