/*
 * Builds a window's finishing row. The "Write to LMT" button and the close button both only close
 * the window, so the window's closeEvent alone decides what gets written. The write button starts
 * hidden, and SetWriting shows it only while the window may write.
 */
#include <features/FinishButtons.h>

#include <QPushButton>

namespace lmt::client {

FinishButtons::FinishButtons(QWidget* window, Captioner& captions, int language,
                             const LanguageEntry& closeText, const char* closeName)
    : QDialogButtonBox(window) {
    setObjectName(QStringLiteral("FinishButtons"));
    // Buttons are added with empty text. The Captioner passed in fills their text in the given
    // language and keeps it current afterwards.
    write_ = addButton(QString(), QDialogButtonBox::AcceptRole);
    write_->setObjectName(QStringLiteral("WriteToLMT"));
    close_ = addButton(QString(), QDialogButtonBox::RejectRole);
    close_->setObjectName(QString::fromLatin1(closeName));
    captions.Add(write_, txt::WriteToLmtButton);
    captions.Add(close_, closeText);
    captions.Apply(language);
    connect(write_, &QPushButton::clicked, window, &QWidget::close);
    connect(close_, &QPushButton::clicked, window, &QWidget::close);
    write_->hide();
}

void FinishButtons::SetWriting(bool writing) {
    write_->setVisible(writing);
}

} // namespace lmt::client
