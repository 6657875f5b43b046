#pragma once

#include <features/FeatureWindow.h>

class QLineEdit;
class QPushButton;

namespace lmt::client {

// Asks for the password the server wants before it relays anything for us.
// The server's "SHOWBOX: PASSWORD" shows it and "DESTROY: PASSWORD" hides it;
// a wrong password gets no answer, so the window stays for another try.
class ServerPasswordDialog : public FeatureWindow {
    Q_OBJECT
public:
    explicit ServerPasswordDialog(FeatureContext& context);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SubmitPassword();

    QLineEdit* passwordEdit_;
    QPushButton* loginButton_;
};

} // namespace lmt::client
