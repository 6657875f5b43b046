#include "SyslogSettingsWindow.h"

#include "AppIcons.h"
#include "Server.h"
#include "ServerSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmt::server {

QString MaskedAddress(const QString& dotted) {
    const QStringList parts = dotted.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return dotted;
    QStringList groups;
    for (const QString& p : parts)
        groups << p.trimmed().left(3).rightJustified(3, QLatin1Char(' '));
    return groups.join(QLatin1Char('.'));
}

SyslogSettingsWindow::SyslogSettingsWindow(Server& server, QWidget* parent)
    : QWidget(parent, Qt::Window), server_(server) {
    setObjectName(QStringLiteral("SyslogSettings"));
    setWindowTitle(QStringLiteral("Syslog settings"));
    setWindowIcon(ApplicationIcon());

    auto* label = new QLabel(QStringLiteral("Enter the syslog server's IP-address:"), this);
    address_ = new QLineEdit(this);
    address_->setObjectName(QStringLiteral("SyslogIP"));
    // Four groups of up to three digits; the blanks of short groups are
    // removed when the address is taken.
    address_->setInputMask(QStringLiteral("999.999.999.999; "));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    address_->setFont(mono);
    address_->setFixedWidth(address_->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000")) + 16);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(done_, &QPushButton::clicked, this, &QWidget::close);
}

void SyslogSettingsWindow::showEvent(QShowEvent* event) {
    ServerSettings& settings = server_.Settings();
    enable_->setChecked(settings.SyslogEnabled());
    address_->setText(MaskedAddress(settings.SyslogIP()));
    QWidget::showEvent(event);
}

void SyslogSettingsWindow::closeEvent(QCloseEvent* event) {
    QString text = address_->text();
    text.remove(QLatin1Char(' '));
    server_.ApplySyslog(enable_->isChecked(), text);
    event->accept();
}

} // namespace lmt::server
