#pragma once

#include <core/InternetSettings.h>

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lmt::update {

// "TInetUpdates": the client's update settings. The proxy can only be used
// with the automatic check on, and the proxy fields only with the proxy on.
// The settings are written when the window closes and before "Check now".
class InternetUpdatesDialog : public QWidget {
    Q_OBJECT
public:
    explicit InternetUpdatesDialog(QWidget* parent = nullptr);

    void SetLanguage(int language);
    // The window's state from the settings (on showing).
    void Load(const InternetSettings& settings);
    // The settings as the window shows them (the server setting kept).
    InternetSettings Edited(InternetSettings base) const;

Q_SIGNALS:
    void CheckNowClicked();
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FollowChecks();

    QCheckBox* autoCheck_;
    QCheckBox* useProxy_;
    QLineEdit* proxyNumber_;
    QLabel* port_;
    QLineEdit* proxyPort_;
    QPushButton* checkNow_;
    QPushButton* close_;
};

} // namespace lmt::update
