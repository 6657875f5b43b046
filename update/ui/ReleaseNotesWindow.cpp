/*
 * A read-only text window. SetNotes replaces the whole text and SetTexts sets the caption and
 * button label. Close only hides the window, so the same object keeps its text and can be shown
 * again.
 */
#include "ReleaseNotesWindow.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmt::update {

ReleaseNotesWindow::ReleaseNotesWindow(const QString& objectName, QWidget* parent)
    : QWidget(parent, Qt::Dialog) {
    setObjectName(objectName);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("MemoField"));
    memo_->setReadOnly(true);
    // The scroll bar is always shown, so the memo's text width stays the same whether the notes
    // fit or not.
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("CloseButn"));
    connect(close_, &QPushButton::clicked, this, &QWidget::hide);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close_);
    layout->addLayout(row);
    resize(440, 320);
}

void ReleaseNotesWindow::SetTexts(const QString& caption, const QString& close) {
    setWindowTitle(caption);
    close_->setText(close);
}

void ReleaseNotesWindow::SetNotes(const QString& text) {
    memo_->setPlainText(text);
}

QString ReleaseNotesWindow::Notes() const {
    return memo_->toPlainText();
}

} // namespace lmt::update
