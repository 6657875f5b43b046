/*
 * Shows the program's version and release date with information read from the connected device:
 * for a limiter its firmware, time used, power cycles, graduation date and serial number, for a
 * display its firmware, time used, power cycles, state and microphone connection. Refresh resets
 * every value to "-", fills what the core already knows and requests the rest from EEPROM; the
 * answers arrive later through the consumers and core signals registered in the constructor. Only
 * one device box is shown, chosen on each refresh. The form closes when the core reports a
 * disconnect or lost devices.
 */
#include "TAboutForm.h"

#include "WindowTexts.h"

#include <core/ClientTexts.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace lmt::client {

// Makes a value label that starts as "-" and whose text can be selected with the mouse.
QLabel* TAboutForm::Value(QWidget* parent, const char* name) {
    auto* label = new QLabel(QStringLiteral("-"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

namespace {
// A caption label whose text is set later by FeatureWindow::Caption; the calls below qualify it
// with the namespace to pick this helper over that member.
QLabel* Caption(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
} // namespace

TAboutForm::TAboutForm(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TAboutForm")) {
    auto* softwareBox = new QGroupBox(this);
    softwareBox->setObjectName(QStringLiteral("Softwarebox"));
    swVers_ = Value(softwareBox, "SWVers");
    rDate_ = Value(softwareBox, "RDate");
    auto* softwVersion = lmt::client::Caption(softwareBox, "SoftwVersion");
    auto* relDate = lmt::client::Caption(softwareBox, "RelDate");
    auto* sw = new QFormLayout(softwareBox);
    sw->addRow(softwVersion, swVers_);
    sw->addRow(relDate, rDate_);

    lmtBox_ = new QGroupBox(this);
    lmtBox_->setObjectName(QStringLiteral("LMTInfoBox"));
    fwVer_ = Value(lmtBox_, "FwVerLabel");
    alive_ = Value(lmtBox_, "AliveLabel");
    power_ = Value(lmtBox_, "PowerLabel");
    grad_ = Value(lmtBox_, "GradLabel");
    serial_ = Value(lmtBox_, "SerialVal");
    auto* fwCaption = lmt::client::Caption(lmtBox_, "FwVer");
    auto* aliveCaption = lmt::client::Caption(lmtBox_, "AliveTime");
    auto* powerCaption = lmt::client::Caption(lmtBox_, "PowerCycles");
    auto* gradCaption = lmt::client::Caption(lmtBox_, "Graduate");
    auto* serialCaption = lmt::client::Caption(lmtBox_, "SerialLabel");
    auto* lmt = new QFormLayout(lmtBox_);
    lmt->addRow(fwCaption, fwVer_);
    lmt->addRow(aliveCaption, alive_);
    lmt->addRow(powerCaption, power_);
    lmt->addRow(gradCaption, grad_);
    lmt->addRow(serialCaption, serial_);

    displayBox_ = new QGroupBox(this);
    displayBox_->setObjectName(QStringLiteral("DisplayInfoBox"));
    dispFwVer_ = Value(displayBox_, "DispFWVer");
    dispAlive_ = Value(displayBox_, "DispAlive");
    dispPower_ = Value(displayBox_, "DispPower");
    dStat_ = Value(displayBox_, "DStat");
    mConn_ = Value(displayBox_, "MConn");
    auto* dispFwCaption = lmt::client::Caption(displayBox_, "DispFWLabel");
    auto* dispAliveCaption = lmt::client::Caption(displayBox_, "DispAliveLabel");
    auto* dispPowerCaption = lmt::client::Caption(displayBox_, "DispPowerLabel");
    auto* dispStatCaption = lmt::client::Caption(displayBox_, "DisplayStat");
    auto* micCaption = lmt::client::Caption(displayBox_, "MicConn");
    auto* disp = new QFormLayout(displayBox_);
    disp->addRow(dispFwCaption, dispFwVer_);
    disp->addRow(dispAliveCaption, dispAlive_);
    disp->addRow(dispPowerCaption, dispPower_);
    disp->addRow(dispStatCaption, dStat_);
    disp->addRow(micCaption, mConn_);
    // Hidden until Refresh decides which device box applies.
    displayBox_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(softwareBox);
    layout->addWidget(lmtBox_);
    layout->addWidget(displayBox_);
    layout->addStretch();
    setMinimumWidth(340);

    FeatureWindow::Caption(this, txt::About);
    FeatureWindow::Caption(softwareBox, txt::SoftwareInformation);
    FeatureWindow::Caption(softwVersion, txt::SoftwareVersion);
    FeatureWindow::Caption(relDate, txt::ReleaseDate);
    FeatureWindow::Caption(lmtBox_, txt::LmtInformation);
    FeatureWindow::Caption(fwCaption, txt::FirmwareVersion);
    FeatureWindow::Caption(aliveCaption, txt::TimeUsed);
    FeatureWindow::Caption(powerCaption, txt::PowerCycles);
    FeatureWindow::Caption(gradCaption, txt::GraduatedUntil);
    FeatureWindow::Caption(serialCaption, txt::Serial);
    FeatureWindow::Caption(displayBox_, txt::DisplayInformation);
    FeatureWindow::Caption(dispFwCaption, txt::SoftwareVersion);
    FeatureWindow::Caption(dispAliveCaption, txt::TimeUsed);
    FeatureWindow::Caption(dispPowerCaption, txt::PowerCycles);
    FeatureWindow::Caption(dispStatCaption, txt::DisplayLabel);
    FeatureWindow::Caption(micCaption, txt::MicConnected);

    ClientCore& core = ctx_.core;
    auto visible = [this] { return isVisible(); };
    core.Dispatch().AddMemoryConsumer(
        MemoryRoute::AliveTimePowerCycles, this, visible, [this](const MemoryAnswer& a) {
            // Only an answer starting at address 1 with at least six bytes is used: time used from
            // the first bytes and power cycles from offset 3.
            if (a.address != 1 || a.count < 6)
                return;
            const auto* b = reinterpret_cast<const uint8_t*>(a.data.constData());
            alive_->setText(TimeUsedText(Be24(b), ctx_.Language()));
            power_->setText(QString::number(Be24(b + 3)));
        });
    core.Dispatch().AddMemoryConsumer(
        MemoryRoute::GraduationDate, this, visible, [this](const MemoryAnswer& a) {
            // Takes the graduation date from the three bytes requested from address 32, formatted
            // with the form's locale.
            if (a.address != 32 || a.count < 3)
                return;
            grad_->setText(
                GraduationText(a.Byte(0), a.Byte(1), a.Byte(2), locale_, ctx_.Language()));
        });
    // The display's time used and power cycles come through the display route, read the same way
    // as the limiter's.
    core.Dispatch().AddDisplayConsumer(
        DisplayRoute::AliveTimePowerCycles, this, visible, [this](const MemoryAnswer& a) {
            const auto* b = reinterpret_cast<const uint8_t*>(a.data.constData());
            dispAlive_->setText(TimeUsedText(Be24(b), ctx_.Language()));
            dispPower_->setText(QString::number(Be24(b + 3)));
        });
    // Device information arriving while the form is hidden is ignored; Refresh fills it from the
    // core's device record when shown.
    connect(&core, &ClientCore::SerialNumberArrived, this, [this](quint32 serial) {
        if (isVisible())
            serial_->setText(QString::number(serial));
    });
    connect(&core, &ClientCore::FirmwareInfoArrived, this, [this](const FirmwareVersion& v) {
        if (isVisible())
            fwVer_->setText(FirmwareText(v));
    });
    connect(&core, &ClientCore::DisplayFirmwareInfoArrived, this,
            [this](const FirmwareVersion& v) {
                if (isVisible())
                    dispFwVer_->setText(FirmwareText(v));
            });
    connect(&core, &ClientCore::DisplayStatusArrived, this,
            [this](const DisplayStatusRecord& r) {
                if (!isVisible())
                    return;
                // A state code with no entry leaves the previous text, which after a refresh is
                // "-".
                if (const LanguageEntry* state = DisplayStateEntry(r.stateCode))
                    dStat_->setText(Text(*state));
                mConn_->setText(Text(r.microphoneConnected ? txt::Yes : txt::No));
            });
    auto closeIfVisible = [this] {
        if (isVisible())
            close();
    };
    connect(&core, &ClientCore::Disconnected, this, closeIfVisible);
    connect(&core, &ClientCore::DevicesLost, this, closeIfVisible);
}

void TAboutForm::About1Click() {
    // show() on a visible window raises no show event, so the refresh is done here; otherwise
    // showEvent does it.
    if (isVisible())
        Refresh();  // read afresh
    show();
    raise();
    activateWindow();
}

void TAboutForm::showEvent(QShowEvent* event) {
    Refresh();
    FeatureWindow::showEvent(event);
}

void TAboutForm::Refresh() {
    ClientCore& core = ctx_.core;
    swVers_->setText(QString::fromLatin1(SoftwareVersionText));
    rDate_->setText(QString::fromLatin1(ReleaseDateText));
    // Clears old values first, so a field whose answer never comes shows "-" rather than an
    // earlier device's data.
    for (QLabel* l : {fwVer_, alive_, power_, grad_, serial_, dispFwVer_, dispAlive_, dispPower_,
                      mConn_, dStat_})
        l->setText(QStringLiteral("-"));
    if (core.LimiterPresent()) {
        // Requests time used and power cycles (six bytes from address 1) and the graduation date
        // (three bytes from address 32); the answers fill the labels through the consumers above.
        core.GetDataFromEEPROM(0, 1, 6);
        core.GetDataFromEEPROM(0, 32, 3);
        // Serial and firmware come from what the core already holds, if known; otherwise they stay
        // "-" until the core signals them.
        if (core.Device().serialNumber)
            serial_->setText(QString::number(*core.Device().serialNumber));
        if (core.Device().limiterFirmware)
            fwVer_->setText(FirmwareText(*core.Device().limiterFirmware));
    } else if (core.DisplayPresent()) {
        // Only time used and power cycles are requested for a display.
        core.GetDataFromEEPROM(0, 1, 6);
        if (core.Device().displayFirmware)
            dispFwVer_->setText(FirmwareText(*core.Device().displayFirmware));
    }
    // When both devices are present the display box wins; with neither, both boxes stay hidden.
    lmtBox_->hide();
    displayBox_->hide();
    if (core.DisplayPresent())
        displayBox_->show();
    else if (core.LimiterPresent())
        lmtBox_->show();
}

} // namespace lmt::client
