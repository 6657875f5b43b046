#pragma once

#include <features/ButtonTexts.h>
#include <features/Captioner.h>

#include <QDialogButtonBox>

class QPushButton;

namespace lmt::client {

// The row that finishes a window: "Write to LMT" where the window may change
// the limiter, and "Close" (or the window's own word for it). Both go the
// close box's way, so the window's questions ("Upload new settings?") and its
// writes stay in its one close path.
class FinishButtons : public QDialogButtonBox {
    Q_OBJECT
public:
    FinishButtons(QWidget* window, Captioner& captions, int language,
                  const LanguageEntry& closeText = txt::CloseButton,
                  const char* closeName = "CloseButton");

    // "Write to LMT" is there only while the window may write.
    void SetWriting(bool writing);
    QPushButton* WriteButton() const { return write_; }
    QPushButton* CloseButton() const { return close_; }

private:
    QPushButton* write_;
    QPushButton* close_;
};

} // namespace lmt::client
