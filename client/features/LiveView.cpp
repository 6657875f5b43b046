/*
 * Shows the live reading on one of three pages stacked in a QStackedLayout: a logo page, a limiter
 * page (level, bar, distance from the limit, limit, attenuation and four lamps) and a display-unit
 * page. The constructor builds all pages once and registers every caption with the shared
 * captioner. Render picks the page from the model's reading source and fills only that page's
 * widgets. Render runs at construction, whenever the LiveStatus model signals Changed, and when
 * the language changes, so composed texts keep up with the captions.
 */
#include <features/LiveView.h>

#include <features/LevelMeter.h>
#include <features/StatusLamp.h>

#include <core/ClientTexts.h>
#include <core/LevelFormat.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace lmt::client {

namespace txt {
// Each entry lists its texts in English, Dutch, French and German order, and ctx_.Text picks one
// by the current language.
inline constexpr E LiveLevel = {"Sound level", "Geluidsniveau", "Niveau sonore", "Schallpegel"};
inline constexpr E LiveLimit = {"Limit now", "Grens nu", "Limite actuelle", "Aktueller Grenzwert"};
inline constexpr E LiveAttenuation = {"Attenuation", "Demping", "Atténuation", "Dämpfung"};
// %1 is the number of the time slot of the limit in force.
inline constexpr E LiveSlot = {"time slot %1", "tijdslot %1", "plage horaire %1", "Zeitfenster %1"};
inline constexpr E LiveSlotBefore = {"time slot 3 of the day before", "tijdslot 3 van gisteren",
                                     "plage horaire 3 de la veille", "Zeitfenster 3 des Vortags"};
inline constexpr E LiveLimitUnknown = {"not known yet", "nog niet bekend", "pas encore connue",
                                       "noch nicht bekannt"};
inline constexpr E LiveSanction = {"Sanction", "Sanctie", "Sanction", "Sanktion"};
inline constexpr E LiveCover = {"Cover opened", "Deksel geopend", "Couvercle ouvert",
                                "Deckel geöffnet"};
inline constexpr E LiveMuted = {"Muted", "Gedempt", "Son coupé", "Stummgeschaltet"};
inline constexpr E LiveNoFault = {"No faults", "Geen storingen", "Aucun défaut", "Keine Störungen"};
inline constexpr E LiveDisplayState = {"Display state", "Toestand van het display",
                                       "État de l'afficheur", "Display-Zustand"};
inline constexpr E LiveMicConnected = {"Microphone connected", "Microfoon aangesloten",
                                       "Microphone branché", "Mikrofon angeschlossen"};
inline constexpr E LiveMicAbsent = {"No microphone", "Geen microfoon", "Pas de microphone",
                                    "Kein Mikrofon"};
inline constexpr E LiveMicrophone = {"Microphone", "Microfoon", "Microphone", "Mikrofon"};
inline constexpr E LiveDisplayHint = {
    "What the display unit shows: no data yet, its own microphone, the limiter's level (LMT "
    "linked) or its LED test.",
    "Wat het display toont: nog geen gegevens, de eigen microfoon, het niveau van de limiter "
    "(LMT linked) of de LED-test.",
    "Ce que l'afficheur montre : pas encore de données, son propre microphone, le niveau du "
    "limiteur (LMT linked) ou le test des LED.",
    "Was das Display zeigt: noch keine Daten, das eigene Mikrofon, den Pegel des Limiters (LMT "
    "linked) oder den LED-Test."};
// %1: decibels, a number with its notation.
inline constexpr E LiveBelowLimit = {"%1 dB below the limit", "%1 dB onder de grens",
                                     "%1 dB sous la limite", "%1 dB unter dem Grenzwert"};
inline constexpr E LiveOverLimit = {"%1 dB over", "%1 dB erboven", "%1 dB au-dessus",
                                    "%1 dB darüber"};
} // namespace txt

LiveView::LiveView(FeatureContext& context, QWidget* parent)
    : QWidget(parent), ctx_(context), model_(context.core, context.clock, this) {
    setObjectName(QStringLiteral("LiveView"));
    // The pages are added in the order logo, limiter, display. Render switches by widget, not by
    // index.
    pages_ = new QStackedLayout(this);

    logoPage_ = new QWidget(this);
    auto* title = new QLabel(QStringLiteral("LUMOR LMT9"), logoPage_);
    title->setObjectName(QStringLiteral("Logo"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(font.pointSize() * 3);
    font.setBold(true);
    title->setFont(font);
    (new QVBoxLayout(logoPage_))->addWidget(title);
    pages_->addWidget(logoPage_);

    limiterPage_ = new QWidget(this);
    // Value and Caption parent their labels to limiterPage_, so that page must exist before their
    // first call here.
    level_ = Value("LevelValue", 3);
    levelBar_ = new LevelMeter(limiterPage_);
    headroom_ = Value("HeadroomValue", 1);
    limit_ = Value("LimitValue", 1);
    attenuation_ = Value("AttenuationValue", 1);
    auto* grid = new QGridLayout;
    grid->addWidget(Caption("LevelCaption", txt::LiveLevel), 0, 0);
    grid->addWidget(level_, 0, 1);
    grid->addWidget(levelBar_, 1, 0, 1, 2);
    // The distance from the limit sits under the bar in column 1 and has no caption of its own.
    grid->addWidget(headroom_, 2, 1);
    grid->addWidget(Caption("LimitCaption", txt::LiveLimit), 3, 0);
    grid->addWidget(limit_, 3, 1);
    grid->addWidget(Caption("AttenuationCaption", txt::LiveAttenuation), 4, 0);
    grid->addWidget(attenuation_, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(10);
    const QColor red(0xc6, 0x28, 0x28);
    const QColor amber(0xef, 0x8f, 0x00);
    // The notice lamp starts with the "No faults" caption, and Render replaces its text with the
    // current notice.
    sanction_ = Lamp("SanctionMark", txt::LiveSanction, red);
    cover_ = Lamp("CoverMark", txt::LiveCover, amber);
    muted_ = Lamp("MutedMark", txt::LiveMuted, red);
    notice_ = Lamp("NoticeMark", txt::LiveNoFault, red);
    auto* marks = new QHBoxLayout;
    marks->setSpacing(18);
    for (StatusLamp* mark : {sanction_, cover_, muted_, notice_})
        marks->addWidget(mark);
    marks->addStretch(1);
    auto* limiterLayout = new QVBoxLayout(limiterPage_);
    limiterLayout->addLayout(grid);
    limiterLayout->addSpacing(12);
    limiterLayout->addLayout(marks);
    limiterLayout->addStretch(1);
    pages_->addWidget(limiterPage_);

    displayPage_ = new QWidget(this);
    displayState_ = Value("DisplayStateValue", 1);
    displayMicrophone_ = Value("DisplayMicrophoneValue", 1);
    auto* displayGrid = new QGridLayout(displayPage_);
    // Value and Caption create labels under limiterPage_, so each display-page label is moved to
    // displayPage_ before it is laid out.
    QLabel* displayTitle = Value("DisplayTitle", 2);
    displayTitle->setParent(displayPage_);
    captions_.Add(displayTitle, txt::ConnectedToDisplay);
    displayGrid->addWidget(displayTitle, 0, 0, 1, 2);
    QLabel* stateCaption = Caption("DisplayStateCaption", txt::LiveDisplayState);
    stateCaption->setParent(displayPage_);
    displayGrid->addWidget(stateCaption, 1, 0);
    displayGrid->addWidget(displayState_, 1, 1);
    QLabel* micCaption = Caption("DisplayMicrophoneCaption", txt::LiveMicrophone);
    micCaption->setParent(displayPage_);
    displayGrid->addWidget(micCaption, 2, 0);
    displayGrid->addWidget(displayMicrophone_, 2, 1);
    QLabel* hint = Caption("DisplayHint", txt::LiveDisplayHint);
    hint->setParent(displayPage_);
    hint->setWordWrap(true);
    displayGrid->addWidget(hint, 3, 0, 1, 2);
    displayGrid->setColumnStretch(1, 1);
    displayGrid->setRowStretch(4, 1);
    displayGrid->setVerticalSpacing(10);
    pages_->addWidget(displayPage_);

    // The composed texts follow the language with the captions.
    captions_.Add([this](const QString&) { Render(); }, txt::LiveLevel);
    ctx_.captions.Register(&captions_);
    // The captions get their texts for the current language before the first Render.
    captions_.Apply(ctx_.Language());
    connect(&model_, &LiveStatus::Changed, this, [this] { Render(); });
    Render();
}

QLabel* LiveView::Caption(const char* name, const LanguageEntry& entry) {
    auto* label = new QLabel(limiterPage_);
    label->setObjectName(QString::fromLatin1(name));
    captions_.Add(label, entry);
    return label;
}

QLabel* LiveView::Value(const char* name, int pointScale) {
    auto* label = new QLabel(limiterPage_);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    // A scale of 1 keeps the default size. The level uses 3 and the display title uses 2.
    if (pointScale > 1)
        font.setPointSize(font.pointSize() * pointScale);
    label->setFont(font);
    return label;
}

// The lamp's text is set through a callback, because a StatusLamp takes its text by SetText rather
// than as a QLabel.
StatusLamp* LiveView::Lamp(const char* name, const LanguageEntry& entry, const QColor& lit) {
    auto* lamp = new StatusLamp(lit, limiterPage_);
    lamp->setObjectName(QString::fromLatin1(name));
    captions_.Add([lamp](const QString& text) { lamp->SetText(text); }, entry);
    return lamp;
}

void LiveView::Render() {
    const LiveReading& r = model_.Reading();
    switch (r.source) {
    // When nothing answers, only the page changes. The limiter page keeps its last texts, hidden.
    case LiveReading::Source::Nothing:
        pages_->setCurrentWidget(logoPage_);
        return;
    case LiveReading::Source::Display:
        pages_->setCurrentWidget(displayPage_);
        // An unknown display state shows "-" instead of an empty label.
        displayState_->setText(r.displayState ? ctx_.Text(*r.displayState) : QStringLiteral("-"));
        displayMicrophone_->setText(
            ctx_.Text(r.displayMicrophone ? txt::LiveMicConnected : txt::LiveMicAbsent));
        return;
    case LiveReading::Source::Limiter:
        break;
    }
    pages_->setCurrentWidget(limiterPage_);
    const int language = ctx_.Language();
    level_->setText(SoundLevelText(r.levelDbA, language));
    // The bar gets no limit while none is known, which drops its tints and its limit marker.
    levelBar_->SetReading(r.levelDbA,
                          r.limit ? std::optional<int>(r.limit->dbA) : std::optional<int>());
    if (r.limit) {
        // A limit carried over from the previous day is labelled as slot 3 of that day instead of
        // by slot number.
        const QString slot = r.limit->previousDay ? ctx_.Text(txt::LiveSlotBefore)
                                                  : ctx_.Text(txt::LiveSlot).arg(r.limit->slot);
        limit_->setText(
            QStringLiteral("%1 (%2)").arg(SoundLevelText(r.limit->dbA, language), slot));
        // For example, level 98 with limit 100 gives over = -2 and "2 dB below the limit", and 103
        // gives "3 dB over". Equal values read "0 dB below the limit". The number carries no unit
        // because each phrase already says dB.
        const int over = r.levelDbA - r.limit->dbA;
        headroom_->setText(ctx_.Text(over > 0 ? txt::LiveOverLimit : txt::LiveBelowLimit)
                               .arg(LevelText(std::abs(over), 0, language, QString())));
    } else {
        limit_->setText(ctx_.Text(txt::LiveLimitUnknown));
        headroom_->clear();
    }
    attenuation_->setText(LevelText(r.attenuationDb, 1, language, QStringLiteral("dB")));
    sanction_->SetLit(r.sanction);
    cover_->SetLit(r.coverOpen);
    muted_->SetLit(r.muted);
    // The notice lamp lights for any fault notice and shows its text. Without a notice it stays
    // dark and reads "No faults".
    notice_->SetLit(r.notice != nullptr);
    notice_->SetText(ctx_.Text(r.notice ? *r.notice : txt::LiveNoFault));
}

} // namespace lmt::client
