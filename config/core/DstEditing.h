#pragma once

#include <core/ConfigImage.h>

#include <QStringList>

// The rules of the daylight-saving window without its widgets. The window has
// a start list (entries 0..8 January..September, 9 "No time correction") and
// an end list (entries 0..8 April..December) that is greyed out and reads
// "No time correction" while no correction is chosen.
namespace lmt::config {

constexpr int NoCorrectionEntry = 9;

struct DstChoice {
    int Start = 0;          // selected start entry
    int End = 0;            // selected end entry; -1 while it shows "No time correction"
    bool EndEnabled = true; // the end list can be used

    bool operator==(const DstChoice&) const = default;
};

// What the lists show for a rule.
DstChoice DstShowRule(const DstRule& rule);
// After the user picked a month in either list (`choice` holds the lists as
// they are now): the corrected lists; the rule is updated.
DstChoice DstMonthChanged(DstChoice choice, DstRule& rule);

// The year list: base .. base + 33, then base + 34 followed by "+".
QStringList DstYearEntries(int baseYear);

} // namespace lmt::config
