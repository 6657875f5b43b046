/*
 * Builds the "Syslog settings" window from a label, an address field, an enable box and a Done
 * button in a fixed-size layout. Each showing reloads both controls from the server's settings.
 * Done calls close(), so the Done button and the close box both pass through closeEvent, which
 * strips spaces from the address and hands both values to Server::ApplySyslog.
 */
#include "SyslogSettingsWindow.h"

#include <core/Server.h>
#include <core/ServerSettings.h>
#include <ui/AppIcons.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace lmt::server {

SyslogSettingsWindow::SyslogSettingsWindow(Server& server, QWidget* parent)
    : QWidget(parent, Qt::Window), server_(server) {
    setObjectName(QStringLiteral("SyslogSettings"));
    setWindowTitle(QStringLiteral("Syslog settings"));
    setWindowIcon(ApplicationIcon());

    auto* label = new QLabel(QStringLiteral("Enter the syslog server's IP-address:"), this);
    address_ = new QLineEdit(this);
    address_->setObjectName(QStringLiteral("SyslogIP"));
    // Four groups of up to three digits, nothing else.
    address_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,3}){0,3}")), address_));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    address_->setFont(mono);
    // Wide enough for the widest address, 15 monospaced characters, plus 16 pixels of margin.
    address_->setFixedWidth(
        address_->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000")) + 16);
    label->setBuddy(address_);
    enable_ = new QCheckBox(QStringLiteral("Enable logging to syslog server"), this);
    enable_->setObjectName(QStringLiteral("EnableLogging"));
    done_ = new QPushButton(QStringLiteral("Done"), this);
    done_->setObjectName(QStringLiteral("Done"));
    done_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(address_);
    layout->addWidget(enable_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(done_);
    layout->addLayout(buttons);
    // The window takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(done_, &QPushButton::clicked, this, &QWidget::close);
}

void SyslogSettingsWindow::showEvent(QShowEvent* event) {
    ServerSettings& settings = server_.Settings();
    enable_->setChecked(settings.SyslogEnabled());
    // Reloaded on every showing, so the controls always start from the stored values.
    address_->setText(settings.SyslogIP());
    QWidget::showEvent(event);
}

void SyslogSettingsWindow::closeEvent(QCloseEvent* event) {
    QString text = address_->text();
    text.remove(QLatin1Char(' '));
    server_.ApplySyslog(enable_->isChecked(), text);
    // Always accepted: closing never fails, and the values are applied each time.
    event->accept();
}

} // namespace lmt::server
