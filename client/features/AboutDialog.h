#pragma once

#include <features/FeatureWindow.h>

#include <QLocale>

class QGroupBox;
class QLabel;

namespace lmt::client {

// The client's version and release date, and what the connected limiter or
// display unit tells about itself. It reads the device afresh on every show
// and fills in the answers as they come.
class AboutDialog : public FeatureWindow {
    Q_OBJECT
public:
    static constexpr const char* SoftwareVersionText = "1.0 bld 3";
    static constexpr const char* ReleaseDateText = "Januari 26th 2006";

    explicit AboutDialog(FeatureContext& context);

    // OpenAbout: shows the window; the main window stays enabled.
    void OpenAbout();
    // The month names of the graduation date.
    void SetLocale(const QLocale& locale) { locale_ = locale; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();
    QLabel* Value(QWidget* parent, const char* name);

    QLabel* icon_;
    QGroupBox* lmtBox_;
    QGroupBox* displayBox_;
    QLabel* swVers_;
    QLabel* rDate_;
    QLabel* fwVer_;
    QLabel* alive_;
    QLabel* power_;
    QLabel* grad_;
    QLabel* serial_;
    QLabel* dispFwVer_;
    QLabel* dispAlive_;
    QLabel* dispPower_;
    QLabel* dStat_;
    QLabel* mConn_;
    QLocale locale_;
};

} // namespace lmt::client
