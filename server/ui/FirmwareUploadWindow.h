#pragma once

#include <core/firmware/FirmwareUpload.h>

#include <QTimer>
#include <QWidget>

#include <array>

class QLabel;
class QProgressBar;

namespace lmt::server {

// "FirmwareUpload": the steps of an upload (greyed until reached, the current
// one in bold) and a progress bar. While an upload runs the window cannot be
// closed; after "Ready" or "Error" it closes itself after three seconds.
class FirmwareUploadWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int CloseAfterMs = 3000;
    using Step = FirmwareUpload::Step;

    explicit FirmwareUploadWindow(QWidget* parent = nullptr);

    // All steps greyed, progress at zero (a new upload begins).
    void Reset();
    void SetStep(Step step);
    void SetProgress(qint64 value, qint64 maximum);
    // Refuses the close box while false.
    void SetClosable(bool closable) { closable_ = closable; }
    bool Closable() const { return closable_; }
    // Closes the window after ms (the "Ready" and "Error" ends).
    void CloseLater(int ms = CloseAfterMs);
    bool Closing() const { return countdown_.isActive(); }

    QLabel* StepLabel(Step step) const;
    QProgressBar* Progress() const { return progress_; }
    // The label is reached (not greyed) / the current one (bold).
    bool StepLit(Step step) const;
    bool StepCurrent(Step step) const;

Q_SIGNALS:
    // The window closed (by the user or by its countdown).
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static int Index(Step step);
    void Style(int index, bool lit, bool current);

    std::array<QLabel*, 6> labels_{};
    QProgressBar* progress_;
    QTimer countdown_;
    bool closable_ = true;
    int current_ = -1;
};

} // namespace lmt::server
