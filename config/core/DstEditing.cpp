/*
 * Maps a daylight-saving rule to and from the two month lists: start entry = month - 1, end entry
 * = month - 4. DstShowRule only reads the rule, while DstMonthChanged writes the user's choice
 * back into it after correcting the lists.
 */
#include <core/DstEditing.h>

namespace lmt::config {

namespace {

void ShowNoCorrection(DstChoice& c) {
    c.Start = NoCorrectionEntry;
    c.End = -1;
    c.EndEnabled = false;
}

constexpr int DefaultEndEntry = 10 - 4; // October

} // namespace

DstChoice DstShowRule(const DstRule& rule) {
    DstChoice c{0, 0, true};
    // A month out of range in either field shows no correction in both lists, even when the start
    // alone was valid.
    if (rule.Enabled && rule.StartMonth >= 1 && rule.StartMonth <= 9)
        c.Start = rule.StartMonth - 1;
    else
        ShowNoCorrection(c);
    if (rule.Enabled && rule.EndMonth >= 4 && rule.EndMonth <= 12)
        c.End = rule.EndMonth - 4;
    else
        ShowNoCorrection(c);
    return c;
}

DstChoice DstMonthChanged(DstChoice c, DstRule& rule) {
    if (c.Start == NoCorrectionEntry) {
        ShowNoCorrection(c);
        rule.Enabled = false;
        return c;
    }
    rule.Enabled = true;
    if (!c.EndEnabled) { // coming back from "No time correction": the stored end month
        c.End = rule.EndMonth >= 4 && rule.EndMonth <= 12 ? rule.EndMonth - 4 : DefaultEndEntry;
        c.EndEnabled = true;
    }
    // An end list still showing -1 falls back to October.
    if (c.End < 0)
        c.End = DefaultEndEntry;
    // The start month stays before the end month.
    if (c.Start > c.End + 2)
        c.Start = c.End + 2;
    rule.StartMonth = std::uint8_t(c.Start + 1);
    rule.EndMonth = std::uint8_t(c.End + 4);
    return c;
}

QStringList DstYearEntries(int baseYear) {
    QStringList years;
    for (int k = 0; k < DstRuleCount - 1; ++k)
        years << QString::number(baseYear + k);
    // Only the last year carries the '+'.
    years << QString::number(baseYear + DstRuleCount - 1) + QLatin1Char('+');
    return years;
}

} // namespace lmt::config
