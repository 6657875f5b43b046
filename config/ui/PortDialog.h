#pragma once

#include <ui/ToolWindow.h>

#include <Language.h>

#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace lmt::config {

class PortTest;
class Settings;

// The port window: the computer's serial ports to choose from, and a test
// that asks the limiter for its date.
class PortDialog : public ToolWindow {
    Q_OBJECT
public:
    using PortLister = std::function<QStringList()>;

    PortDialog(QString& portName, const Settings& settings, PortTest& test, PortLister ports,
               const ProgramLanguage& language, QWidget* mainWindow);

    void Retranslate() override;

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;

private:
    void TestChosenPort();

    QString& portName_; // the port the transfers use
    const Settings& settings_;
    PortTest& test_;
    PortLister ports_;
    const ProgramLanguage& language_;
    QLabel* label_;
    QComboBox* combo_;    // ComboBox1
    QPushButton* button_; // Button1
};

} // namespace lmt::config
