/*
 * Applies the time-slot rules to a DaySlots value, keeping Start1 < Start2 < Start3 at least one
 * quarter apart and each attenuation within 0..MaxAttenuation. It also turns the slots into the
 * graph's rectangles and hint text, and links each day to the day before it.
 */
#include <core/SlotEditing.h>

#include <core/Texts.h>

#include <algorithm>

namespace lmt::config {

namespace {

constexpr int CanvasLeft = 296;
constexpr int CanvasTop = 13;
constexpr int PixelsPerQuarter = 3;
constexpr int PixelsPerDb = 7;
constexpr int CanvasHeight = MaxAttenuation * PixelsPerDb; // 140
constexpr int CanvasBottom = CanvasTop + CanvasHeight;     // 153

std::uint8_t& Start(DaySlots& d, int i) {
    return i == 1 ? d.Start1 : i == 2 ? d.Start2 : d.Start3;
}
std::uint8_t& Att(DaySlots& d, int i) {
    return i == 1 ? d.Att1 : i == 2 ? d.Att2 : d.Att3;
}

} // namespace

bool AllowSlotChange(const DaySlots& d, int upDown, bool up) {
    const int s1 = d.Start1, s2 = d.Start2, s3 = d.Start3;
    switch (upDown) {
    case 1:
        // Moving up needs a gap of two, so the starts never meet: Start1 27 with Start2 29 allows
        // it, but with Start2 28 it does not. Moving down keeps Start1 at 1 or more.
        return up ? !(s2 - s1 < 2) : !(s1 < 2);
    case 2:
        return up ? !(s3 - s2 < 2) : !(s2 - s1 < 2);
    case 3:
        return up ? !(s3 >= 95) : !(s3 - s2 < 2);
    case 4:
    case 5:
    case 6: {
        const int att = upDown == 4 ? d.Att1 : upDown == 5 ? d.Att2 : d.Att3;
        // Up lowers attenuation, so it stops at 0; down stops at MaxAttenuation.
        return up ? att != 0 : att < MaxAttenuation;
    }
    default:
        return false;
    }
}

// Attenuation moves opposite to the click, so up on UpDown4 takes one dB off Att1.
void ApplySlotChange(DaySlots& d, int upDown, bool up) {
    if (upDown >= 1 && upDown <= 3)
        Start(d, upDown) += up ? 1 : -1;
    else if (upDown >= 4 && upDown <= 6)
        Att(d, upDown - 3) += up ? -1 : 1;
}

int UpDownPosition(const DaySlots& day, int upDown) {
    DaySlots d = day;
    // Attenuations are negated so that a control's up, which lowers attenuation, still raises its
    // position. The copy is needed because Start and Att take non-const references.
    return upDown <= 3 ? Start(d, upDown) : -int(Att(d, upDown - 3));
}

QString DbText(int db, const ProgramLanguage& language) {
    const QLocale locale = LocaleForLanguage(language.Index(), QLocale());
    // The sign is dropped before formatting and a U+2212 minus is put in front, so the locale's
    // own minus sign never appears.
    const QString number = locale.toString(db < 0 ? -db : db);
    return (db < 0 ? QString(QChar(0x2212)) : QString()) + number + QStringLiteral(" dB");
}

QString QuarterText(int quarter) {
    return QStringLiteral("%1:%2")
        .arg(QuarterHour(quarter))
        .arg(QuarterMinute(quarter), 2, 10, QLatin1Char('0'));
}

QRect SlotCanvas() {
    return QRect(CanvasLeft, CanvasTop, QuarterCount * PixelsPerQuarter, CanvasHeight);
}

std::array<QRect, 4> SlotBars(const DaySlots& d) {
    // The edges 0 and QuarterCount around the three starts make the four bars tile the whole
    // canvas width.
    const int bounds[5] = {0, d.Start1, d.Start2, d.Start3, QuarterCount};
    const int atts[4] = {d.PrevAttenuation, d.Att1, d.Att2, d.Att3};
    std::array<QRect, 4> bars;
    int left = CanvasLeft;
    for (int i = 0; i < 4; ++i) {
        // Values the editor cannot make (from a file or a limiter) draw as empty
        // bars instead of negative ones.
        const int width = std::max(0, (bounds[i + 1] - bounds[i]) * PixelsPerQuarter);
        // With MaxAttenuation 20 (140 / 7), an attenuation of 5 gives (20 - 5) * 7 = 105 pixels,
        // with its top at 153 - 105 = 48.
        const int height = std::max(0, (MaxAttenuation - atts[i]) * PixelsPerDb);
        bars[size_t(i)] = QRect(left, CanvasBottom - height, width, height);
        left += width;
    }
    return bars;
}

QString SlotHint(const DaySlots& d, int bar, const ProgramLanguage& language) {
    const int starts[4] = {0, d.Start1, d.Start2, d.Start3};
    const int ends[4] = {d.Start1, d.Start2, d.Start3, 0};
    const int atts[4] = {d.PrevAttenuation, d.Att1, d.Att2, d.Att3};
    const size_t i = size_t(std::clamp(bar, 0, 3));
    return language.Text(txt::HintSlot) + QString::number(i) + language.Text(txt::HintFrom) +
           QuarterText(starts[i]) + language.Text(txt::HintTo) + QuarterText(ends[i]) +
           language.Text(txt::HintAttenuation) + QString::number(atts[i]) +
           language.Text(txt::HintDb);
}

void SelectDay(ConfigImage& image, int dayIndex) {
    // Adding DayCount - 1 instead of subtracting 1 keeps the operand non-negative: with seven
    // days, day 0 gives (0 + 6) % 7 = 6.
    const int before = (dayIndex + DayCount - 1) % DayCount;
    image.Days[size_t(dayIndex)].PrevAttenuation = image.Days[size_t(before)].Att3;
}

void CopyDay(ConfigImage& image, int from, int to) {
    // PrevAttenuation is copied too, so the target shows the source's value until SelectDay is run
    // for it.
    image.Days[size_t(to)] = image.Days[size_t(from)];
}

} // namespace lmt::config
