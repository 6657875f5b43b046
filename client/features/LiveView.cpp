#include <features/LiveView.h>

#include <core/ClientTexts.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace lmt::client {

namespace txt {
inline constexpr E LiveLevel = {"Sound level", "Geluidsniveau", "Niveau sonore", "Schallpegel"};
inline constexpr E LiveLimit = {"Limit now", "Grens nu", "Limite actuelle", "Aktueller Grenzwert"};
inline constexpr E LiveAttenuation = {"Attenuation", "Demping", "Atténuation", "Dämpfung"};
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
} // namespace txt

namespace {
// The bar's scale in dBA.
constexpr int kBarLowest = 40;
constexpr int kBarHighest = 130;

// A lit mark: white on dark red (about 6:1); an unlit one: dark grey text on
// the window (above 4.5:1 on the usual light backgrounds).
const char* const kLit = "QLabel { background: #b71c1c; color: white; font-weight: bold;"
                         " border: 1px solid #7f0000; border-radius: 3px; padding: 2px 8px; }";
const char* const kUnlit = "QLabel { color: #505050; border: 1px solid #a0a0a0;"
                           " border-radius: 3px; padding: 2px 8px; }";

QString DbText(double db) {
    return QString::number(db, 'f', 1) + QStringLiteral(" dB");
}
} // namespace

LiveView::LiveView(FeatureContext& context, QWidget* parent)
    : QWidget(parent), ctx_(context), model_(context.core, context.clock, this) {
    setObjectName(QStringLiteral("LiveView"));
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
    level_ = Value("LevelValue", 3);
    levelBar_ = new QProgressBar(limiterPage_);
    levelBar_->setObjectName(QStringLiteral("LevelBar"));
    levelBar_->setRange(kBarLowest, kBarHighest);
    levelBar_->setTextVisible(false);
    levelBar_->setMinimumHeight(22);
    limit_ = Value("LimitValue", 1);
    attenuation_ = Value("AttenuationValue", 1);
    auto* grid = new QGridLayout;
    grid->addWidget(Caption("LevelCaption", txt::LiveLevel), 0, 0);
    grid->addWidget(level_, 0, 1);
    grid->addWidget(levelBar_, 1, 0, 1, 2);
    grid->addWidget(Caption("LimitCaption", txt::LiveLimit), 2, 0);
    grid->addWidget(limit_, 2, 1);
    grid->addWidget(Caption("AttenuationCaption", txt::LiveAttenuation), 3, 0);
    grid->addWidget(attenuation_, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(10);
    sanction_ = Mark("SanctionMark", txt::LiveSanction);
    cover_ = Mark("CoverMark", txt::LiveCover);
    muted_ = Mark("MutedMark", txt::LiveMuted);
    notice_ = Mark("NoticeMark", txt::LiveNoFault);
    auto* marks = new QHBoxLayout;
    for (QLabel* mark : {sanction_, cover_, muted_, notice_})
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
    QLabel* displayTitle = Value("DisplayTitle", 2);
    displayTitle->setParent(displayPage_);
    captions_.Add(displayTitle, txt::ConnectedToDisplay);
    displayGrid->addWidget(displayTitle, 0, 0, 1, 2);
    QLabel* stateCaption = Caption("DisplayStateCaption", txt::LiveDisplayState);
    stateCaption->setParent(displayPage_);
    displayGrid->addWidget(stateCaption, 1, 0);
    displayGrid->addWidget(displayState_, 1, 1);
    displayGrid->addWidget(displayMicrophone_, 2, 1);
    displayGrid->setColumnStretch(1, 1);
    displayGrid->setRowStretch(3, 1);
    pages_->addWidget(displayPage_);

    // The composed texts follow the language with the captions.
    captions_.Add([this](const QString&) { Render(); }, txt::LiveLevel);
    ctx_.captions.Register(&captions_);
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
    if (pointScale > 1)
        font.setPointSize(font.pointSize() * pointScale);
    label->setFont(font);
    return label;
}

QLabel* LiveView::Mark(const char* name, const LanguageEntry& entry) {
    auto* label = new QLabel(limiterPage_);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QString::fromLatin1(kUnlit));
    captions_.Add(label, entry);
    return label;
}

void LiveView::Render() {
    const LiveReading& r = model_.Reading();
    switch (r.source) {
    case LiveReading::Source::Nothing:
        pages_->setCurrentWidget(logoPage_);
        return;
    case LiveReading::Source::Display:
        pages_->setCurrentWidget(displayPage_);
        displayState_->setText(r.displayState ? ctx_.Text(*r.displayState) : QStringLiteral("-"));
        displayMicrophone_->setText(
            ctx_.Text(r.displayMicrophone ? txt::LiveMicConnected : txt::LiveMicAbsent));
        return;
    case LiveReading::Source::Limiter:
        break;
    }
    pages_->setCurrentWidget(limiterPage_);
    level_->setText(QStringLiteral("%1 dBA").arg(r.levelDbA));
    levelBar_->setValue(std::clamp(r.levelDbA, kBarLowest, kBarHighest));
    const bool over = r.limit && r.levelDbA > r.limit->dbA;
    levelBar_->setStyleSheet(over ? QStringLiteral("QProgressBar::chunk { background: #c62828; }")
                                  : QStringLiteral("QProgressBar::chunk { background: #2e7d32; }"));
    if (r.limit) {
        const QString slot = r.limit->previousDay ? ctx_.Text(txt::LiveSlotBefore)
                                                  : ctx_.Text(txt::LiveSlot).arg(r.limit->slot);
        limit_->setText(QStringLiteral("%1 dBA (%2)").arg(r.limit->dbA).arg(slot));
    } else {
        limit_->setText(ctx_.Text(txt::LiveLimitUnknown));
    }
    attenuation_->setText(DbText(r.attenuationDb));
    const auto lit = [](QLabel* mark, bool on) {
        mark->setStyleSheet(QString::fromLatin1(on ? kLit : kUnlit));
        mark->setProperty("lit", on);
    };
    lit(sanction_, r.sanction);
    lit(cover_, r.coverOpen);
    lit(muted_, r.muted);
    lit(notice_, r.notice != nullptr);
    notice_->setText(ctx_.Text(r.notice ? *r.notice : txt::LiveNoFault));
}

} // namespace lmt::client
