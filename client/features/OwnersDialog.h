#pragma once

#include <features/FeatureWindow.h>

#include <core/OwnerInformation.h>
#include <core/ReadingData.h>

#include <QPointer>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lmt::client {

class FinishButtons;

// The owner information: name, address, ZIP code, place and telephone of the
// venue, 30 characters each at 0x3000. Opened from the settings dialog's
// "Owner info" button; the fields can be changed only when that dialog
// adjusts the settings. Closing with changed fields writes them and records
// the change in the upload history.
class OwnersDialog : public FeatureWindow {
    Q_OBJECT
public:
    explicit OwnersDialog(FeatureContext& context);

    // The settings dialog's "Owner info" button: `opener` is disabled while
    // this window is open. Without an opener it opens as a tool dialog.
    void OwnerInfoClick(QWidget* opener, bool editable);

    bool Editable() const { return editable_; }
    bool Read() const { return filled_; }
    // True while closing waits for the upload history.
    bool Recording() const { return recording_; }
    ReadingData& Reading() { return reading_; }

Q_SIGNALS:
    // The window closed (after its writes, if any, were queued).
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnBlock(const MemoryAnswer& answer);
    void OnReadFinished();
    OwnerFields Entered() const;
    void Upload(const OwnerFields& fields);
    void Finish();

    std::array<QLineEdit*, OwnerFieldCount> edits_{};
    QLabel* readingLabel_;
    FinishButtons* finish_;
    ReadingData reading_;
    QPointer<QWidget> opener_;
    bool hasOpener_ = false;
    bool editable_ = false;
    bool filled_ = false;
    bool recording_ = false;
    std::vector<bool> received_;
    OwnerFields asRead_;
};

} // namespace lmt::client
