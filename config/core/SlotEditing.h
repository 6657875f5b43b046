#pragma once

#include <core/ConfigImage.h>

#include <Language.h>

#include <QRect>
#include <QString>

#include <array>

// The rules of the time-slot window without its widgets: the guards of its
// six up-down controls, the changes they make, the day graph's geometry and
// hints, and the day selection and copy.
namespace lmt::config {

// UpDown1..UpDown3 move Start1..Start3; UpDown4..UpDown6 change Att1..Att3,
// where "up" means less attenuation.
bool AllowSlotChange(const DaySlots& day, int upDown, bool up);
// Applies one click that its guard allowed.
void ApplySlotChange(DaySlots& day, int upDown, bool up);

// The up-down positions the window shows: Start1..Start3, then -Att1..-Att3.
int UpDownPosition(const DaySlots& day, int upDown);

// A level in whole dB as every window of the tool writes it: a real minus
// sign, the number in the program language's digits, a blank and the unit
// ("−5 dB", "0 dB").
QString DbText(int db, const ProgramLanguage& language);

// "7:00", "19:45", "0:15", "24:00": hours without leading zero.
QString QuarterText(int quarter);

// The graph in window pixels: the background, then the bars TS0..TS3 from
// 00:00 to Start1 (PrevAttenuation), Start1..Start2 (Att1), Start2..Start3
// (Att2) and Start3..24:00 (Att3); 3 pixels a quarter hour, 7 pixels a dB
// below 20 dB, standing on the bottom edge.
QRect SlotCanvas();
std::array<QRect, 4> SlotBars(const DaySlots& day);
// The hint of bar 0..3 in the current language.
QString SlotHint(const DaySlots& day, int bar, const ProgramLanguage& language);

// Makes `dayIndex` current: its PrevAttenuation becomes the Att3 of the day
// before (Saturday's for Sunday).
void SelectDay(ConfigImage& image, int dayIndex);
// Copies all seven bytes of one day into another.
void CopyDay(ConfigImage& image, int from, int to);

} // namespace lmt::config
