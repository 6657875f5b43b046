/*
 * Builds the password window and ties it to the core. The core's PasswordWindowRequested signal
 * shows or hides it, and a disconnect hides it. The login button or Return sends the typed text
 * through SendPassword. Every showing starts with an empty, focused field.
 */
#include <features/ServerPasswordDialog.h>

#include <features/WindowTexts.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmt::client {

ServerPasswordDialog::ServerPasswordDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TServerPasswordForm")) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("AskPassLabel"));
    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setObjectName(QStringLiteral("PasswordEdit"));
    // Input stops at 20 characters and is echoed as a password, never as plain text.
    passwordEdit_->setMaxLength(20);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    loginButton_ = new QPushButton(this);
    loginButton_->setObjectName(QStringLiteral("Button1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(passwordEdit_);
    layout->addWidget(loginButton_, 0, Qt::AlignRight);
    setMinimumWidth(280);
    Caption(this, txt::EnterPassword);
    Caption(label, txt::EnterThePassword);
    Caption(loginButton_, txt::Login);
    connect(loginButton_, &QPushButton::clicked, this, &ServerPasswordDialog::SubmitPassword);
    connect(passwordEdit_, &QLineEdit::returnPressed, this, &ServerPasswordDialog::SubmitPassword);
    // Showing also raises and activates the window, so a repeated request brings an already open
    // window to the front.
    connect(&ctx_.core, &ClientCore::PasswordWindowRequested, this, [this](bool show) {
        if (show) {
            this->show();
            raise();
            activateWindow();
        } else {
            hide();
        }
    });
    // No connection, no password window.
    connect(&ctx_.core, &ClientCore::Disconnected, this, &QWidget::hide);
}

// The field is cleared on every show, so a password typed for an earlier try is never left in it.
void ServerPasswordDialog::showEvent(QShowEvent* event) {
    passwordEdit_->clear();
    passwordEdit_->setFocus();
    FeatureWindow::showEvent(event);
}

// Sends the field as it stands, empty text included; nothing here hides the window, only the
// core's signals do.
void ServerPasswordDialog::SubmitPassword() {
    ctx_.core.SendPassword(passwordEdit_->text());
}

} // namespace lmt::client
