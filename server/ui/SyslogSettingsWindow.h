#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lmt::server {

class Server;

// "Syslog settings": the collector's address and whether the server logs to
// it. Filled from LMT9Server.ini on showing; written on closing ("Done" or
// the close box), and a changed address takes effect at once when logging is
// enabled.
class SyslogSettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SyslogSettingsWindow(Server& server, QWidget* parent = nullptr);

    QLineEdit* AddressField() const { return address_; }
    QCheckBox* EnableBox() const { return enable_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Server& server_;
    QLineEdit* address_;
    QCheckBox* enable_;
    QPushButton* done_;
};

} // namespace lmt::server
