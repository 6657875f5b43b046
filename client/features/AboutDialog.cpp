/*
 * Builds the About window: a bold program name beside the window icon, a group with the client's
 * version and release date, and two device groups, of which Refresh shows at most one. The
 * constructor connects memory and display answers and the core's signals to the value labels, so
 * answers fill them in as they arrive; the core's signals are only taken while the window is
 * visible. Refresh runs on every show, and also when OpenAbout finds the window already open. It
 * resets the device values to "-", asks the device for its EEPROM data and copies what the core
 * already knows. A disconnect, or the loss of the devices, closes the window.
 */
#include <features/AboutDialog.h>

#include <features/ButtonTexts.h>
#include <features/WindowTexts.h>

#include <core/ClientTexts.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmt::client {

namespace txt {
// One text for each of the four language indices, set on the name label by the caption call in the
// constructor.
inline constexpr E ProgramName = {"LMT9 client software", "LMT9-clientsoftware",
                                  "Logiciel client LMT9", "LMT9-Client-Software"};
} // namespace txt

// Every value label starts as "-" until its answer arrives. It can be selected with the mouse so
// that a serial number or version can be copied.
QLabel* AboutDialog::Value(QWidget* parent, const char* name) {
    auto* label = new QLabel(QStringLiteral("-"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

namespace {
// Only names the label; its text is set later through FeatureWindow::Caption.
QLabel* Caption(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
} // namespace

AboutDialog::AboutDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TAboutForm")) {
    // One line of a group: its caption and the value it shows.
    auto row = [this](QGroupBox* box, QFormLayout* form, const char* caption,
                      const LanguageEntry& text, const char* value) {
        QLabel* shown = Value(box, value);
        // Qualified because inside the class the member FeatureWindow::Caption hides this free
        // function of the anonymous namespace.
        QLabel* label = lmt::client::Caption(box, caption);
        FeatureWindow::Caption(label, text);
        form->addRow(label, shown);
        return shown;
    };

    auto* softwareBox = new QGroupBox(this);
    softwareBox->setObjectName(QStringLiteral("Softwarebox"));
    auto* sw = new QFormLayout(softwareBox);
    // The row's value label is kept in a member so the answer handlers and Refresh can write to
    // it.
    swVers_ = row(softwareBox, sw, "SoftwVersion", txt::SoftwareVersion, "SWVers");
    rDate_ = row(softwareBox, sw, "RelDate", txt::ReleaseDate, "RDate");

    lmtBox_ = new QGroupBox(this);
    lmtBox_->setObjectName(QStringLiteral("LMTInfoBox"));
    auto* lmt = new QFormLayout(lmtBox_);
    fwVer_ = row(lmtBox_, lmt, "FwVer", txt::FirmwareVersion, "FwVerLabel");
    alive_ = row(lmtBox_, lmt, "AliveTime", txt::TimeUsed, "AliveLabel");
    power_ = row(lmtBox_, lmt, "PowerCycles", txt::PowerCycles, "PowerLabel");
    grad_ = row(lmtBox_, lmt, "Graduate", txt::GraduatedUntil, "GradLabel");
    serial_ = row(lmtBox_, lmt, "SerialLabel", txt::Serial, "SerialVal");

    displayBox_ = new QGroupBox(this);
    displayBox_->setObjectName(QStringLiteral("DisplayInfoBox"));
    auto* disp = new QFormLayout(displayBox_);
    // The display's firmware row is captioned with the same entry as the client's software
    // version.
    dispFwVer_ = row(displayBox_, disp, "DispFWLabel", txt::SoftwareVersion, "DispFWVer");
    dispAlive_ = row(displayBox_, disp, "DispAliveLabel", txt::TimeUsed, "DispAlive");
    dispPower_ = row(displayBox_, disp, "DispPowerLabel", txt::PowerCycles, "DispPower");
    dStat_ = row(displayBox_, disp, "DisplayStat", txt::DisplayLabel, "DStat");
    mConn_ = row(displayBox_, disp, "MicConn", txt::MicConnected, "MConn");
    // Stays hidden until Refresh decides which device group applies.
    displayBox_->hide();

    // The head as in every About window of the programs: icon and name.
    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("ProgramIcon"));
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("ProgramName"));
    QFont bold = name->font();
    bold.setBold(true);
    // Scaled by 1.2: a 9 pt font becomes 10.8 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    name->setFont(bold);
    auto* head = new QHBoxLayout;
    head->addWidget(icon_);
    head->addWidget(name, 1);
    auto* closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    // The default button, so Enter closes the window.
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(softwareBox);
    layout->addWidget(lmtBox_);
    layout->addWidget(displayBox_);
    layout->addStretch();
    layout->addWidget(closeButton, 0, Qt::AlignRight);
    setMinimumWidth(340);

    FeatureWindow::Caption(this, txt::About);
    FeatureWindow::Caption(name, txt::ProgramName);
    FeatureWindow::Caption(closeButton, txt::CloseButton);
    FeatureWindow::Caption(softwareBox, txt::SoftwareInformation);
    FeatureWindow::Caption(lmtBox_, txt::LmtInformation);
    FeatureWindow::Caption(displayBox_, txt::DisplayInformation);

    ClientCore& core = ctx_.core;
    // The same visibility test that the signal handlers below make, handed to the dispatch with
    // each consumer.
    auto visible = [this] { return isVisible(); };
    core.Dispatch().AddMemoryConsumer(
        MemoryRoute::AliveTimePowerCycles, this, visible, [this](const MemoryAnswer& a) {
            // Only the six-byte read at address 1 that Refresh asks for is used. Be24 of bytes 0
            // to 2 gives the time used, and Be24 of bytes 3 to 5 the power cycles.
            if (a.address != 1 || a.count < 6)
                return;
            const auto* b = reinterpret_cast<const uint8_t*>(a.data.constData());
            alive_->setText(TimeUsedText(Be24(b), ctx_.Language()));
            power_->setText(QString::number(Be24(b + 3)));
        });
    core.Dispatch().AddMemoryConsumer(
        MemoryRoute::GraduationDate, this, visible, [this](const MemoryAnswer& a) {
            // The three-byte read at address 32. Its bytes go to GraduationText with a locale
            // chosen from the language and from locale_, which SetLocale sets.
            if (a.address != 32 || a.count < 3)
                return;
            grad_->setText(GraduationText(a.Byte(0), a.Byte(1), a.Byte(2),
                                          LocaleForLanguage(ctx_.Language(), locale_),
                                          ctx_.Language()));
        });
    core.Dispatch().AddDisplayConsumer(
        DisplayRoute::AliveTimePowerCycles, this, visible, [this](const MemoryAnswer& a) {
            // Same layout as the limiter's answer: bytes 0 to 2 give the time used, bytes 3 to 5
            // the power cycles.
            const auto* b = reinterpret_cast<const uint8_t*>(a.data.constData());
            dispAlive_->setText(TimeUsedText(Be24(b), ctx_.Language()));
            dispPower_->setText(QString::number(Be24(b + 3)));
        });
    connect(&core, &ClientCore::SerialNumberArrived, this, [this](quint32 serial) {
        if (isVisible())
            serial_->setText(QString::number(serial));
    });
    connect(&core, &ClientCore::FirmwareInfoArrived, this, [this](const FirmwareVersion& v) {
        if (isVisible())
            fwVer_->setText(FirmwareText(v));
    });
    connect(&core, &ClientCore::DisplayFirmwareInfoArrived, this, [this](const FirmwareVersion& v) {
        if (isVisible())
            dispFwVer_->setText(FirmwareText(v));
    });
    connect(&core, &ClientCore::DisplayStatusArrived, this, [this](const DisplayStatusRecord& r) {
        if (!isVisible())
            return;
        // An unknown state code leaves the status as it was ("-" after a Refresh), while the
        // microphone line is always set.
        if (const LanguageEntry* state = DisplayStateEntry(r.stateCode))
            dStat_->setText(Text(*state));
        mConn_->setText(Text(r.microphoneConnected ? txt::Yes : txt::No));
    });
    auto closeIfVisible = [this] {
        if (isVisible())
            close();
    };
    // The window is closed on either loss, so it never goes on showing values of a device that is
    // gone.
    connect(&core, &ClientCore::Disconnected, this, closeIfVisible);
    connect(&core, &ClientCore::DevicesLost, this, closeIfVisible);
}

void AboutDialog::OpenAbout() {
    // A hidden window gets its Refresh from showEvent. An open one needs it here, because show()
    // on a visible widget sends no new show event.
    if (isVisible())
        Refresh(); // read afresh
    show();
    raise();
    activateWindow();
}

void AboutDialog::showEvent(QShowEvent* event) {
    // The icon is taken at 48 by 48 pixels from the window icon on every show.
    icon_->setPixmap(windowIcon().pixmap(48, 48));
    Refresh();
    FeatureWindow::showEvent(event);
}

void AboutDialog::Refresh() {
    ClientCore& core = ctx_.core;
    swVers_->setText(QString::fromLatin1(SoftwareVersionText));
    rDate_->setText(QString::fromLatin1(ReleaseDateText));
    // Clears every device value first, so nothing from an earlier device or read lingers while new
    // answers are awaited.
    for (QLabel* l : {fwVer_, alive_, power_, grad_, serial_, dispFwVer_, dispAlive_, dispPower_,
                      mConn_, dStat_})
        l->setText(QStringLiteral("-"));
    // When a limiter is present, its data is requested and the display branch is skipped.
    if (core.LimiterPresent()) {
        // Asks for six bytes at address 1 and three at address 32; the memory consumers in the
        // constructor pick the answers out by address and count.
        core.GetDataFromEEPROM(0, 1, 6);
        core.GetDataFromEEPROM(0, 32, 3);
        if (core.Device().serialNumber)
            serial_->setText(QString::number(*core.Device().serialNumber));
        if (core.Device().limiterFirmware)
            fwVer_->setText(FirmwareText(*core.Device().limiterFirmware));
    } else if (core.DisplayPresent()) {
        core.GetDataFromEEPROM(0, 1, 6);
        if (core.Device().displayFirmware)
            dispFwVer_->setText(FirmwareText(*core.Device().displayFirmware));
    }
    // Both groups are hidden first, then at most one is shown, the display group taking
    // precedence.
    lmtBox_->hide();
    displayBox_->hide();
    if (core.DisplayPresent())
        displayBox_->show();
    else if (core.LimiterPresent())
        lmtBox_->show();
}

} // namespace lmt::client
