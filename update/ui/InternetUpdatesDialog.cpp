/*
 * Edits the client's update settings and converts them to and from InternetSettings. Load fills
 * the widgets from a settings value and then applies FollowChecks. Edited copies the widgets over
 * a caller-supplied base, so fields this window doesn't show pass through unchanged. FollowChecks
 * runs after each click on either check box: the proxy box follows the automatic check, and the
 * address and port fields follow both. Closing, by the window's box or the Close button, emits
 * Closed; Check now only emits CheckNowClicked.
 */
#include "InternetUpdatesDialog.h"

#include <ui/ClientUpdateTexts.h>

#include <core/ProxySetting.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace lmt::update {

InternetUpdatesDialog::InternetUpdatesDialog(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("TInetUpdates"));
    autoCheck_ = new QCheckBox(this);
    autoCheck_->setObjectName(QStringLiteral("AutoCheck"));
    useProxy_ = new QCheckBox(this);
    useProxy_->setObjectName(QStringLiteral("UseProxy"));
    proxyNumber_ = new QLineEdit(this);
    proxyNumber_->setObjectName(QStringLiteral("ProxyNumber"));
    // Up to four groups of up to three digits, shown as typed: "192.168.1.20".
    // The settings file keeps them padded (ProxyMaskedAddress).
    proxyNumber_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,3}){0,3}")), proxyNumber_));
    // 15 characters is four groups of three digits plus three dots.
    proxyNumber_->setMaxLength(15);
    port_ = new QLabel(this);
    port_->setObjectName(QStringLiteral("Port"));
    proxyPort_ = new QLineEdit(this);
    proxyPort_->setObjectName(QStringLiteral("ProxyPort"));
    // Up to four digits, each optional, with blanks shown as spaces.
    proxyPort_->setInputMask(QStringLiteral("9999; "));
    proxyPort_->setMaximumWidth(70);
    checkNow_ = new QPushButton(this);
    checkNow_->setObjectName(QStringLiteral("CheckNow"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(autoCheck_, 0, 0, 1, 3);
    grid->addWidget(useProxy_, 1, 0, 1, 3);
    grid->addWidget(proxyNumber_, 2, 0);
    grid->addWidget(port_, 2, 1);
    grid->addWidget(proxyPort_, 2, 2);
    grid->addWidget(checkNow_, 3, 2);
    // The settings are kept when the window closes; "Close" is the close box.
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("CloseButton"));
    grid->addWidget(close_, 4, 2);
    // The extra 12 pixels and the bottom alignment set Close apart below Check now.
    grid->setRowMinimumHeight(4, close_->sizeHint().height() + 12);
    grid->setAlignment(close_, Qt::AlignBottom);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);

    // clicked fires only for user clicks, not setChecked, which is why Load calls FollowChecks
    // itself.
    connect(autoCheck_, &QCheckBox::clicked, this, &InternetUpdatesDialog::FollowChecks);
    connect(useProxy_, &QCheckBox::clicked, this, &InternetUpdatesDialog::FollowChecks);
    connect(checkNow_, &QPushButton::clicked, this, &InternetUpdatesDialog::CheckNowClicked);
    // English texts are set so the window has captions before any other SetLanguage call.
    SetLanguage(English);
}

void InternetUpdatesDialog::SetLanguage(int language) {
    setWindowTitle(lmt::SetLanguage(txt::InternetUpdates, language));
    autoCheck_->setText(lmt::SetLanguage(txt::AutoCheck, language));
    useProxy_->setText(lmt::SetLanguage(txt::UseProxy, language));
    port_->setText(lmt::SetLanguage(txt::Port, language));
    checkNow_->setText(lmt::SetLanguage(txt::CheckNow, language));
    close_->setText(lmt::SetLanguage(txt::Close, language));
}

void InternetUpdatesDialog::Load(const InternetSettings& s) {
    autoCheck_->setChecked(s.autoUpdate);
    useProxy_->setChecked(s.useProxy);
    const QString host = ProxyHost(s.proxyAddress);
    // A host of "0" or "..." from ProxyHost is shown as an empty field.
    proxyNumber_->setText(host == u"0" || host == u"..." ? QString() : host);
    proxyPort_->setText(s.proxyPort == u"0" ? QString() : s.proxyPort);
    FollowChecks();
}

void InternetUpdatesDialog::FollowChecks() {
    // Turning the automatic check off disables the proxy box but keeps its checked state, and
    // Edited still saves that state.
    useProxy_->setEnabled(autoCheck_->isChecked());
    const bool edits = autoCheck_->isChecked() && useProxy_->isChecked();
    proxyNumber_->setEnabled(edits);
    proxyPort_->setEnabled(edits);
}

InternetSettings InternetUpdatesDialog::Edited(InternetSettings base) const {
    base.autoUpdate = autoCheck_->isChecked();
    base.useProxy = useProxy_->isChecked();
    // The address is stored through ProxyMaskedAddress. The port is stored as typed and may be
    // empty.
    base.proxyAddress = ProxyMaskedAddress(proxyNumber_->text());
    base.proxyPort = proxyPort_->text();
    return base;
}

void InternetUpdatesDialog::closeEvent(QCloseEvent* event) {
    // Closed is emitted after the base handler, on every close.
    QWidget::closeEvent(event);
    Q_EMIT Closed();
}

} // namespace lmt::update
