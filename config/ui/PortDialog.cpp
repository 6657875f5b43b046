/*
 * Lets the operator pick the serial port and try it before keeping it. Each showing refills the
 * list from the port lister and preselects the current port. The test button writes the chosen
 * name into the shared port name and starts the port test, and the end of the test re-enables the
 * button. Closing through FormClose stores the choice in the settings.
 */
#include <ui/PortDialog.h>

#include <core/PortTest.h>
#include <core/Settings.h>
#include <core/Texts.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lmt::config {

PortDialog::PortDialog(QString& portName, const Settings& settings, PortTest& test,
                       PortLister ports, const ProgramLanguage& language, QWidget* mainWindow)
    : ToolWindow(mainWindow), portName_(portName), settings_(settings), test_(test),
      ports_(std::move(ports)), language_(language) {
    setObjectName(QStringLiteral("TComForm"));
    auto* grid = new QGridLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label1"));
    // A device path can be typed too (a pseudo-terminal is not in the list).
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("ComboBox1"));
    // Editable but NoInsert: a typed path becomes the current text without being added to the
    // list.
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMinimumWidth(200);
    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("Button1"));
    grid->addWidget(label_, 0, 0, 1, 2);
    grid->addWidget(combo_, 1, 0);
    grid->addWidget(button_, 1, 1);
    grid->setRowMinimumHeight(2, 6);
    grid->addLayout(FinishButtons(false), 3, 0, 1, 2);
    connect(button_, &QPushButton::clicked, this, &PortDialog::TestChosenPort);
    // Re-enabled only when there is a listed port; with an empty list the combo's text is just the
    // no-port notice.
    connect(&test_, &PortTest::Finished, this,
            [this] { button_->setEnabled(combo_->count() > 0); });
    Retranslate();
}

void PortDialog::Retranslate() {
    setWindowTitle(language_.Text(txt::ComCaption));
    label_->setText(language_.Text(txt::SelectComport));
    button_->setText(language_.Text(txt::Test));
    RetranslateFinishButtons(language_);
    setFixedSize(sizeHint());
}

void PortDialog::showEvent(QShowEvent* event) {
    combo_->clear();
    combo_->addItems(ports_());
    // A remembered port that is no longer present falls back to the first entry.
    const int current = combo_->findText(portName_);
    if (current >= 0)
        combo_->setCurrentIndex(current);
    else if (combo_->count() > 0)
        combo_->setCurrentIndex(0);
    else
        combo_->setEditText(language_.Text(txt::NoPort));
    button_->setEnabled(combo_->count() > 0);
    ToolWindow::showEvent(event);
}

void PortDialog::TestChosenPort() {
    if (test_.Running())
        return;
    // The shared port name changes here already, before the test ends and whether or not the
    // window is later closed.
    portName_ = combo_->currentText();
    button_->setEnabled(false); // until the test has ended
    test_.Start(portName_);
}

void PortDialog::FormClose() {
    if (combo_->count() == 0)
        return; // nothing to choose from: the old port stays
    portName_ = combo_->currentText();
    settings_.WritePort(portName_);
}

} // namespace lmt::config
