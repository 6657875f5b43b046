/*
 * Edits the display's settings through radio groups, a threshold field and two sliders. At each
 * show it requests two areas, the settings block and a single integration-time byte; OnSettings
 * and OnIntegration accept them in either order and merge them into asRead_. ReadingData counts
 * the two answers and offers to give the read up if they do not come. On close, the controls read
 * back by Shown() are compared with asRead_; after the user agrees, both areas are written and
 * activation can be queued. Losing the display closes the window without writing.
 */
#include <features/DisplayDialog.h>

#include <features/DisplayTexts.h>
#include <features/FinishButtons.h>
#include <features/UploadTexts.h>

#include <core/ClientTexts.h>

#include <Commands.h>
#include <MemoryMap.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace lmt::client {

namespace D = txt::display;
using Intensity = DisplaySettings::Intensity;

namespace {
QRadioButton* Radio(QWidget* parent, const QString& name) {
    auto* r = new QRadioButton(parent);
    r->setObjectName(name);
    return r;
}
QGroupBox* Group(QWidget* parent, const char* name) {
    auto* g = new QGroupBox(parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}
// Each slider is horizontal and limited to the given range.
QSlider* Slider(QWidget* parent, const char* name, int min, int max) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    return s;
}
} // namespace

DisplayDialog::DisplayDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TDisplayForm")),
      reading_(context.core.Watchdog(), ReadingData::Other) {
    auto* barBox = Group(this, "BarFunction");
    funcVu_ = Radio(barBox, QStringLiteral("FuncVU"));
    funcReduct_ = Radio(barBox, QStringLiteral("FuncReduct"));
    auto* barLayout = new QVBoxLayout(barBox);
    barLayout->addWidget(funcVu_);
    barLayout->addWidget(funcReduct_);

    auto* thresholdBox = Group(this, "ThresholdBox");
    threshold_ = new QLineEdit(thresholdBox);
    threshold_->setObjectName(QStringLiteral("THLDVal"));
    threshold_->setMaxLength(3);
    // Accepts at most three digits, 0 to 999.
    threshold_->setValidator(new QIntValidator(0, 999, threshold_));
    threshold_->setAlignment(Qt::AlignRight);
    auto* thresholdUnit = new QLabel(QStringLiteral("dBA"), thresholdBox);
    thresholdUnit->setObjectName(QStringLiteral("THLDUnit"));
    auto* thresholdLayout = new QHBoxLayout(thresholdBox);
    thresholdLayout->addWidget(threshold_);
    thresholdLayout->addWidget(thresholdUnit);

    auto* weightingBox = Group(this, "Weighting");
    auto* weightingLayout = new QVBoxLayout(weightingBox);
    // Button index follows the weighting: 0 is A, 1 is B and 2 is C, as Present and Shown use
    // them.
    const char* ansiNames[3] = {"ANSIA", "ANSIB", "ANSIC"};
    for (int i = 0; i < 3; ++i)
        weightingLayout->addWidget(ansi_[size_t(i)] =
                                       Radio(weightingBox, QString::fromLatin1(ansiNames[i])));

    auto* correctionBox = Group(this, "Correction");
    // Page step 12 with a tick every 6; it starts at 192 until a read sets the position.
    offset_ = Slider(correctionBox, "OffsetVal", CorrectionMin, CorrectionMax);
    offset_->setPageStep(12);
    offset_->setTickInterval(6);
    offset_->setTickPosition(QSlider::TicksBelow);
    offset_->setValue(192);
    offsetHint_ = new QLabel(correctionBox);
    offsetHint_->setObjectName(QStringLiteral("OffsetHint"));
    auto* correctionLayout = new QHBoxLayout(correctionBox);
    correctionLayout->addWidget(offset_);
    correctionLayout->addWidget(offsetHint_);

    auto* dimBox = Group(this, "DimBox");
    dimOn_ = Radio(dimBox, QStringLiteral("DimOn"));
    dimOff_ = Radio(dimBox, QStringLiteral("DimOff"));
    auto* dimLayout = new QVBoxLayout(dimBox);
    dimLayout->addWidget(dimOn_);
    dimLayout->addWidget(dimOff_);

    // Digits (1), text (2), bar (3).
    const LanguageEntry* groupCaptions[3] = {&D::Digits, &D::Text, &D::Bar};
    const LanguageEntry* levelCaptions[4] = {&D::High, &D::Medium, &D::Low, &D::IntensityOff};
    // Buttons are named by level and group number, e.g. "Hi1" to "Off3"; index i stands for
    // Intensity(i) in Present and Shown.
    const char* levelNames[4] = {"Hi", "Med", "Low", "Off"};
    auto* intensityBox = Group(this, "Intens");
    auto* intensityRow = new QHBoxLayout(intensityBox);
    for (int g = 0; g < 3; ++g) {
        auto* box = Group(intensityBox, g == 0 ? "Digits" : g == 1 ? "TextBox" : "BarBox");
        auto* layout = new QVBoxLayout(box);
        for (int i = 0; i < 4; ++i) {
            QRadioButton* r =
                Radio(box, QStringLiteral("%1%2").arg(QLatin1String(levelNames[i])).arg(g + 1));
            layout->addWidget(r);
            Caption(r, *levelCaptions[i]);
            intensity_[size_t(g)][size_t(i)] = r;
        }
        Caption(box, *groupCaptions[g]);
        intensityRow->addWidget(box);
    }

    integrationBox_ = Group(this, "IntegrationBox");
    // Range 1 to 90, the same range OnIntegration clamps to, with 10 until read.
    intTime_ = Slider(integrationBox_, "IntTime", 1, 90);
    intTime_->setValue(10);
    intHint_ = new QLabel(integrationBox_);
    intHint_->setObjectName(QStringLiteral("IntHint"));
    auto* integrationLayout = new QHBoxLayout(integrationBox_);
    integrationLayout->addWidget(intTime_);
    integrationLayout->addWidget(intHint_);

    ledTest_ = new QPushButton(this);
    ledTest_->setObjectName(QStringLiteral("Button1"));
    stopLedTest_ = new QPushButton(this);
    stopLedTest_->setObjectName(QStringLiteral("Button2"));
    readingLabel_ = new QLabel(this);
    readingLabel_->setObjectName(QStringLiteral("Readingdata"));
    readingLabel_->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(barBox, 0, 0);
    grid->addWidget(weightingBox, 0, 1);
    grid->addWidget(dimBox, 0, 2);
    grid->addWidget(thresholdBox, 1, 0);
    grid->addWidget(correctionBox, 1, 1, 1, 2);
    grid->addWidget(intensityBox, 2, 0, 1, 3);
    grid->addWidget(integrationBox_, 3, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(readingLabel_);
    buttons->addStretch();
    buttons->addWidget(ledTest_);
    buttons->addWidget(stopLedTest_);
    grid->addLayout(buttons, 4, 0, 1, 3);
    auto* finish = new FinishButtons(this, captions_, ctx_.Language());
    // This window always writes on close, so the buttons are in writing mode.
    finish->SetWriting(true);
    grid->addWidget(finish, 5, 0, 1, 3);

    Caption(this, D::Caption);
    Caption(barBox, D::BarFunction);
    Caption(funcVu_, D::VuMeter);
    Caption(funcReduct_, D::ReductionMeter);
    Caption(thresholdBox, D::MicThreshold);
    Caption(weightingBox, D::MicrophoneSettings);
    Caption(ansi_[0], D::AnsiA);
    Caption(ansi_[1], D::AnsiB);
    Caption(ansi_[2], D::AnsiC);
    Caption(correctionBox, D::MicCorrection);
    Caption(dimBox, D::Dimming);
    Caption(intensityBox, D::Intensity);
    Caption(dimOn_, D::On);
    Caption(dimOff_, D::Off);
    Caption(integrationBox_, D::IntegrationTime);
    Caption(ledTest_, D::LedTest);
    Caption(stopLedTest_, D::StopLedTest);
    Caption(readingLabel_, txt::ReadingData);

    connect(offset_, &QSlider::valueChanged, this, &DisplayDialog::UpdateHints);
    connect(intTime_, &QSlider::valueChanged, this, &DisplayDialog::UpdateHints);
    connect(ledTest_, &QPushButton::clicked, this, [this] { LedTest(true); });
    connect(stopLedTest_, &QPushButton::clicked, this, [this] { LedTest(false); });
    connect(&reading_, &ReadingData::PanelVisibilityChanged, readingLabel_, &QWidget::setVisible);
    // "No" to "Do you want to wait?": the read is given up and the dialog closes.
    connect(&reading_, &ReadingData::CloseRequested, this, &QWidget::close);
    // Settings and integration answers each arrive through their own display route.
    ctx_.core.Dispatch().AddDisplayConsumer(
        DisplayRoute::Settings, this, [this] { return isVisible(); },
        [this](const MemoryAnswer& a) { OnSettings(a); });
    ctx_.core.Dispatch().AddDisplayConsumer(
        DisplayRoute::IntegrationTime, this, [this] { return isVisible(); },
        [this](const MemoryAnswer& a) { OnIntegration(a); });
    // The display going away closes the dialog without writing.
    const auto gone = [this] {
        if (!isVisible())
            return;
        reading_.Hide();
        asRead_.reset();
        CloseTool();
    };
    connect(&ctx_.core, &ClientCore::Disconnected, this, gone);
    connect(&ctx_.core, &ClientCore::DevicesLost, this, gone);
    // Sets the hints for the sliders' starting values.
    UpdateHints();
}

void DisplayDialog::OpenDisplaySettings() {
    OpenAsTool();
}

bool DisplayDialog::IntegrationSupported(const FirmwareVersion& v) {
    // False only when major and minor are both at most 1 and build is 0: 1.1.0 gives false, while
    // 1.2.0, 1.0.1 and 2.0.0 give true.
    return v.major > 1 || v.minor > 1 || v.build != 0;
}

void DisplayDialog::showEvent(QShowEvent* event) {
    const bool service = ctx_.core.DisplayServiceFlag();
    ledTest_->setVisible(service);
    stopLedTest_->setVisible(service);
    const auto& firmware = ctx_.core.Device().displayFirmware;
    // The box is hidden when no display firmware is known or it is too old; the integration byte
    // is still requested below.
    integrationBox_->setVisible(firmware && IntegrationSupported(*firmware));
    // Forgets the previous showing so its values are not taken as the read state.
    asRead_.reset();
    integrationRead_ = false;
    // The display has no watchdog of its own; the main window's asks after 8 s.
    reading_.Begin(2);
    const auto& settings = mem::display::Settings;
    const auto& integration = mem::display::IntegrationTime;
    ctx_.core.GetDataFromEEPROM(settings.area, settings.address, uint8_t(settings.size));
    // The integration time is a single byte.
    ctx_.core.GetDataFromEEPROM(integration.area, integration.address, 1);
    FeatureWindow::showEvent(event);
}

void DisplayDialog::OnSettings(const MemoryAnswer& a) {
    // A short answer is dropped without a progress step.
    if (a.count < mem::display::Settings.size)
        return;
    // Builds on what is already known, so an integration time that arrived first is kept.
    DisplaySettings s = asRead_.value_or(DisplaySettings{});
    TakeDisplaySettings(s, a.data);
    if (!integrationRead_)
        s.integration = intTime_->value();
    asRead_ = s;
    Present(s);
    (s.bar == DisplaySettings::Bar::Reduction ? funcReduct_ : funcVu_)->setFocus();
    reading_.Step();
}

void DisplayDialog::OnIntegration(const MemoryAnswer& a) {
    // Out-of-range bytes are clamped: 0 becomes 1 and 200 becomes 90.
    const int position = std::clamp(int(a.Byte(0)), 1, 90);
    integrationRead_ = true;
    intTime_->setValue(position);
    if (asRead_)
        asRead_->integration = position;
    else {
        // With no settings yet, the current controls give the base, and OnSettings later merges
        // the real settings over it.
        DisplaySettings s = Shown();
        s.integration = position;
        asRead_ = s;
    }
    reading_.Step();
}

void DisplayDialog::Present(const DisplaySettings& s) {
    funcVu_->setChecked(s.bar == DisplaySettings::Bar::VuMeter);
    funcReduct_->setChecked(s.bar == DisplaySettings::Bar::Reduction);
    threshold_->setText(s.threshold);
    // The weighting's enum value indexes its button directly.
    ansi_[size_t(s.weighting)]->setChecked(true);
    offset_->setValue(s.correctionPosition);
    (s.dimming ? dimOn_ : dimOff_)->setChecked(true);
    intensity_[0][size_t(s.digits)]->setChecked(true);
    intensity_[1][size_t(s.text)]->setChecked(true);
    intensity_[2][size_t(s.barIntensity)]->setChecked(true);
    intTime_->setValue(s.integration);
}

DisplaySettings DisplayDialog::Shown() const {
    DisplaySettings s;
    s.bar =
        funcReduct_->isChecked() ? DisplaySettings::Bar::Reduction : DisplaySettings::Bar::VuMeter;
    s.threshold = threshold_->text();
    s.weighting = ansi_[1]->isChecked()   ? DisplaySettings::Weighting::B
                  : ansi_[2]->isChecked() ? DisplaySettings::Weighting::C
                                          : DisplaySettings::Weighting::A;
    s.correctionPosition = offset_->value();
    s.dimming = dimOn_->isChecked();
    const auto level = [this](int group) {
        for (int i = 0; i < 4; ++i)
            if (intensity_[size_t(group)][size_t(i)]->isChecked())
                return Intensity(i);
        // When no button in the group is checked, the level counts as High.
        return Intensity::High;
    };
    s.digits = level(0);
    s.text = level(1);
    s.barIntensity = level(2);
    s.integration = intTime_->value();
    return s;
}

void DisplayDialog::UpdateHints() {
    const QString correction = CorrectionHint(offset_->value());
    offset_->setToolTip(correction);
    offsetHint_->setText(correction);
    const QString integration = IntegrationHint(intTime_->value());
    intTime_->setToolTip(integration);
    intHint_->setText(integration);
}

void DisplayDialog::LedTest(bool on) {
    // One queued message: the LED-test command with 1 to start the test or 0 to stop it.
    ctx_.core.QueueMessage(LimiterMessage::Make({Cmd::DisplayLedTest, uint8_t(on ? 1 : 0)}));
}

void DisplayDialog::closeEvent(QCloseEvent* event) {
    // While answers are still due the close waits; the watchdog's question
    // ends a read the display never answers.
    if (reading_.PanelVisible() && !ctx_.core.Watchdog().ReadAbort()) {
        event->ignore();
        return;
    }
    reading_.Hide();
    // Asks only when something was read and the controls differ from it; with nothing read,
    // nothing is written.
    if (asRead_ && Shown() != *asRead_ &&
        ctx_.prompts.YesNo(Text(txt::SettingsChangedBang), Text(txt::UploadNewSettings))) {
        const DisplaySettings s = Shown();
        // Writes the settings block and then the integration byte, even when the integration box
        // is hidden.
        ctx_.core.StoreDataToEEPROM(mem::display::Settings.area, mem::display::Settings.address,
                                    DisplaySettingsBytes(s));
        const uint8_t integration = uint8_t(s.integration);
        ctx_.core.StoreDataToEEPROM(mem::display::IntegrationTime.area,
                                    mem::display::IntegrationTime.address, &integration, 1);
        // A second question decides whether the written settings are activated now.
        if (ctx_.prompts.YesNo(Text(txt::upload::SettingsChanged),
                               Text(txt::upload::ActivateChanges)))
            ctx_.core.QueueCommand(Cmd::DisplayActivate);
    }
    // Cleared so that a later show starts with nothing read.
    asRead_.reset();
    event->accept();
    CloseTool();
}

} // namespace lmt::client
