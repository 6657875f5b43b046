#pragma once

#include <features/FeatureWindow.h>

#include <core/InstallerIdentity.h>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lmt::client {

// Who this client's changes are recorded as in the limiter's upload history:
// company, contact person, address, ZIP code, place, country, telephone and
// installer number, kept in LMT9.ini. Opened from Options > "Installer
// identity", or asked for when a change is about to be recorded and nobody
// has filled it in yet.
class InstallerIdentityDialog : public FeatureWindow {
    Q_OBJECT
public:
    explicit InstallerIdentityDialog(FeatureContext& context);

    // Options > "Installer identity": a tool dialog like the others.
    void InstallerIdentityClick();
    // Asked before a change is recorded: the main window is left as it is;
    // done(true) once an identity is stored, done(false) on Cancel.
    void Ask(std::function<void(bool stored)> done);

    // What the fields hold now.
    InstallerIdentity Entered() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Fill(const InstallerIdentity& identity);
    void Finish(bool store);

    QLineEdit* company_;
    QLineEdit* contact_;
    QLineEdit* address_;
    QLineEdit* zip_;
    QLineEdit* place_;
    QLineEdit* country_;
    QLineEdit* telephone_;
    QSpinBox* number_;
    QLabel* question_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool asTool_ = false;
    bool finishing_ = false;
    std::function<void(bool)> done_;
};

} // namespace lmt::client
