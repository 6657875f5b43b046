/*
 * A small notice window with a bold centred message, an optional version line and a centred Close
 * button. Close only hides the window, so the object can be reused. The constructor sets English
 * defaults with an empty notice, so callers set their own texts before Present. Present shows,
 * raises and activates the window, so a notice that is already open or behind others comes to the
 * front.
 */
#include "UpdateNoticeWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmt::update {

UpdateNoticeWindow::UpdateNoticeWindow(const QString& objectName, QWidget* parent)
    : QWidget(parent, Qt::Dialog) {
    setObjectName(objectName);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setTextFormat(Qt::PlainText);
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
    label_->setAlignment(Qt::AlignCenter);
    version_ = new QLabel(this);
    version_->setObjectName(QStringLiteral("VersionLabel"));
    version_->setTextFormat(Qt::PlainText);
    version_->setAlignment(Qt::AlignCenter);
    // Stays hidden until SetVersionLine is given non-empty text; a later empty text hides it
    // again.
    version_->hide();
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("CloseButn"));
    connect(close_, &QPushButton::clicked, this, &QWidget::hide);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(label_);
    layout->addWidget(version_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close_);
    // The stretches on both sides keep the button centred as the window widens.
    row->addStretch(1);
    layout->addSpacing(12);
    layout->addLayout(row);
    SetTexts(QStringLiteral("Updates available"), QString(), QStringLiteral("Close"));
}

void UpdateNoticeWindow::SetTexts(const QString& caption, const QString& notice,
                                  const QString& close) {
    setWindowTitle(caption);
    label_->setText(notice);
    close_->setText(close);
}

void UpdateNoticeWindow::SetVersionLine(const QString& text) {
    version_->setText(text);
    version_->setVisible(!text.isEmpty());
}

QString UpdateNoticeWindow::Notice() const {
    return label_->text();
}

QString UpdateNoticeWindow::VersionLine() const {
    return version_->text();
}

void UpdateNoticeWindow::Present() {
    show();
    raise();
    activateWindow();
}

} // namespace lmt::update
