#pragma once

#include <features/FeatureWindow.h>

#include <core/LimiterStatus.h>

#include <functional>
#include <optional>

class QLabel;

namespace lmt::client {

// The limiter's live levels from its status reports. Each value label keeps
// the raw value it shows in its "Tag" property (the automatic installation
// reads them).
class SystemStatusDialog : public FeatureWindow {
    Q_OBJECT
public:
    explicit SystemStatusDialog(FeatureContext& context);

    // SysStatusClick: shows the window; the main window stays enabled.
    void SysStatusClick();
    // Closing is refused while this says so (the automatic installation is open).
    void SetCloseGuard(std::function<bool()> refuseClose) { refuseClose_ = std::move(refuseClose); }

    void ShowStatus(const LimiterStatus& status);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* attLabel_;
    QLabel* lVal_;
    QLabel* rVal_;
    QLabel* micVal_;
    std::function<bool()> refuseClose_;
    std::optional<LimiterStatus> shown_;
};

} // namespace lmt::client
