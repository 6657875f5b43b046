/*
 * Decodes the limiter's event log and turns it into display lines. DecodeTocRecord and SortToc
 * build the list of logged days, EventReads gives one read per event record of a day, and
 * DecodeEventRecord takes each record apart. BuildEventList sorts the decoded events by stamp,
 * renders one or two lines each and collects the active periods. Status events use ErrorText for
 * the headline and ErrorCodeMeaning for the bit list beside the code.
 */
#include <core/EventLog.h>

#include <core/LogTexts.h>

#include <Conversions.h>

#include <QStringList>

#include <algorithm>

namespace lmt::client {

namespace {

// Big-endian: the bytes 0x01 0x2C at i give 300.
int Be16(QByteArrayView b, int i) {
    return uint8_t(b[i]) << 8 | uint8_t(b[i + 1]);
}

int64_t Stamp(int year, int month, int day, int hour, int minute, int second) {
    // Mixed-radix key (months below 13, days below 32), so comparing two keys compares date and
    // time while each field stays inside its radix.
    return ((((int64_t(year) * 13 + month) * 32 + day) * 24 + hour) * 60 + minute) * 60 + second;
}

QString Two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString Hex(std::initializer_list<uint8_t> bytes) {
    QString s;
    for (uint8_t b : bytes)
        s += HexToString(b);
    return s;
}

// The first error text of a status event, and whether its code follows.
struct StatusText {
    const LanguageEntry* text = nullptr;
    bool more = true;
};

// Takes the first matching group in a fixed priority and sets `more` when b5 or b6 holds bits
// outside that group, so the caller prints the raw code too. Example: b5 = 0x09 gives the power
// supply text with more true, as 0x08 lies above the low three bits.
StatusText ErrorText(uint8_t b5, uint8_t b6) {
    if (b5 & 0x07)
        return {&txt::log::PowerSupplyFailure, b5 > 7};
    if ((b5 & 0x20) || (b6 & 0x18))
        return {&txt::log::HardwareFailure, (b5 & 0xDF) || (b6 & 0xE7)};
    if (b5 & 0x40)
        return {&txt::log::CoverOpen, (b5 & 0xBF) != 0};
    if (b5 & 0x18)
        return {&txt::log::MicrophoneFailed, (b5 & 0xE7) != 0};
    if (b5 & 0x80)
        return {&txt::log::MemoryFull, (b5 & 0x7F) != 0};
    if (b6 & 0x01)
        return {&txt::log::ConfigInvalid, b6 > 1};
    if (b6 & 0x04)
        return {&txt::log::NotGraduated, (b6 & 0xFB) != 0};
    return {};
}

} // namespace

// Unlike ErrorText, which keeps the first match, every set group is named, in the same order; bits
// in no group add nothing.
QString ErrorCodeMeaning(uint8_t b5, uint8_t b6, int language) {
    const struct {
        bool set;
        const LanguageEntry* text;
    } known[] = {
        {(b5 & 0x07) != 0, &txt::log::PowerSupplyFailure},
        {(b5 & 0x20) || (b6 & 0x18), &txt::log::HardwareFailure},
        {(b5 & 0x40) != 0, &txt::log::CoverOpen},
        {(b5 & 0x18) != 0, &txt::log::MicrophoneFailed},
        {(b5 & 0x80) != 0, &txt::log::MemoryFull},
        {(b6 & 0x01) != 0, &txt::log::ConfigInvalid},
        {(b6 & 0x04) != 0, &txt::log::NotGraduated},
    };
    QStringList parts;
    for (const auto& k : known)
        if (k.set)
            parts << SetLanguage(*k.text, language);
    return parts.join(QStringLiteral(", "));
}

std::optional<TocEntry> DecodeTocRecord(QByteArrayView r) {
    if (r.size() < 8)
        return std::nullopt;
    const int month = uint8_t(r[1]);
    const int day = uint8_t(r[2]);
    // Year is 2000 plus byte 0; an impossible date such as 31 February leaves the QDate invalid
    // and the record is skipped.
    const QDate date(2000 + uint8_t(r[0]), month, day);
    if (month == 0 || day == 0 || !date.isValid())
        return std::nullopt;
    // First event is big-endian in bytes 3 and 4, samples in bytes 6 and 7; the caps keep a larger
    // stored value within one day's worth.
    return TocEntry{date, Be16(r, 3), std::min(int(uint8_t(r[5])), MaxEventsPerDay),
                    std::min(Be16(r, 6), MaxSamplesPerDay)};
}

std::vector<TocEntry> SortToc(std::vector<TocEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TocEntry& a, const TocEntry& b) { return a.date < b.date; });
    return entries;
}

namespace {
// German sets a comma after the day's name and a point after its number.
QString DatePattern(const QLocale& locale) {
    // Placeholders are the day name, day number, month name and year, filled in that order by
    // TocText and LongDateText.
    return locale.language() == QLocale::German ? QStringLiteral("%1, %2. %3 %4")
                                                : QStringLiteral("%1 %2 %3 %4");
}
} // namespace

QString TocText(const QDate& date, const QLocale& locale) {
    return DatePattern(locale)
        .arg(locale.dayName(date.dayOfWeek(), QLocale::ShortFormat))
        .arg(date.day())
        .arg(locale.monthName(date.month(), QLocale::LongFormat))
        .arg(date.year());
}

QString LongDateText(const QDate& date, const QLocale& locale) {
    return DatePattern(locale)
        .arg(locale.dayName(date.dayOfWeek(), QLocale::LongFormat))
        .arg(date.day())
        .arg(locale.monthName(date.month(), QLocale::LongFormat))
        .arg(date.year());
}

std::vector<mem::Span> EventReads(const TocEntry& entry) {
    std::vector<mem::Span> reads;
    for (int i = 0; i < entry.eventCount; ++i)
        reads.push_back(mem::EventTable.Record((entry.firstEvent + i) % mem::EventTable.count));
    return reads;
}

LogEvent DecodeEventRecord(QByteArrayView r) {
    LogEvent e;
    for (int i = 0; i < 8 && i < r.size(); ++i)
        e.raw[size_t(i)] = uint8_t(r[i]);
    const auto& b = e.raw;
    e.month = b[1];
    e.day = b[2];
    e.hour = b[3];
    e.minute = b[4];
    e.b5 = b[5];
    e.b6 = b[6];
    e.b7 = b[7];
    // The top three bits of byte 0 are the kind and the low five the year after 2003: 0x45 is kind
    // 2 (Status) in 2008.
    const int kind = b[0] >> 5;
    if (r.size() < 8 || e.month < 1 || e.month > 12 || e.day < 1 || e.day > 31 || e.hour > 23 ||
        e.minute > 59 || kind > int(EventKind::Sanction)) {
        e.kind = EventKind::Illegal;
        // An illegal record keeps its raw first byte as year and a stamp of 0, so it sorts first.
        e.year = b[0];
        return e;
    }
    e.kind = EventKind(kind);
    e.year = (b[0] & 0x1F) + 2003;
    // A sanction's b5 serves both as the seconds here and as the ":ss" of its prefix in
    // BuildEventList.
    const int seconds = e.kind == EventKind::Active ? 1 : e.kind == EventKind::Sanction ? e.b5 : 0;
    e.stamp = Stamp(e.year, e.month, e.day, e.hour, e.minute, seconds);
    return e;
}

EventList BuildEventList(std::vector<LogEvent> events, bool serviceMode, int language) {
    // Stable, so events with equal stamps, such as several illegal records, keep their record
    // order.
    std::stable_sort(events.begin(), events.end(),
                     [](const LogEvent& a, const LogEvent& b) { return a.stamp < b.stamp; });
    EventList list;
    bool bold = false;
    // A style of nullopt keeps the previous line's boldness, so an illegal line inherits whatever
    // came before it; bold starts false.
    auto add = [&](QString text, LineColour colour, int size, std::optional<bool> style) {
        if (style)
            bold = *style;
        list.lines.push_back({std::move(text), colour, size, bold, false, {}});
    };
    auto tr = [language](const LanguageEntry& e) { return SetLanguage(e, language); };
    for (const LogEvent& e : events) {
        QString prefix = QString::number(e.hour) + QLatin1Char(':') + Two(e.minute);
        if (e.kind == EventKind::Sanction)
            prefix += QLatin1Char(':') + Two(e.b5);
        prefix += QLatin1Char(' ');
        switch (e.kind) {
        case EventKind::Active:
            add(prefix + tr(txt::log::Active), LineColour::Black, 8, false);
            list.periods.push_back(
                {uint32_t(e.b5) << 16 | uint32_t(e.b6) << 8 | e.b7, e.hour * 60 + e.minute});
            break;
        case EventKind::PoweredUp:
            add(prefix + tr(txt::log::PoweredUp), LineColour::Black, 10, false);
            break;
        case EventKind::Status: {
            // Bit 0x20 of b6 is ignored from here on, both for the OK test and in the printed
            // code.
            const uint8_t b6 = e.b6 & ~0x20;
            StatusText status{};
            if (e.b5 == 0 && b6 == 0) {
                add(prefix + tr(txt::log::LmtOk), LineColour::Blue, 11, true);
                status.more = false;
            } else {
                status = ErrorText(e.b5, b6);
                // With no known group the headline is skipped, but `more` stays true so the code
                // line still appears.
                if (status.text) {
                    add(prefix + tr(txt::log::ErrorPrefix) + tr(*status.text), LineColour::Blue, 11,
                        true);
                    list.lines.back().error = true;
                }
            }
            if (status.more || serviceMode) {
                add(tr(txt::log::ErrorCode) + Hex({e.b5, b6, e.b7}), LineColour::Blue, 8, false);
                list.lines.back().error = e.b5 != 0 || b6 != 0;
                list.lines.back().meaning = ErrorCodeMeaning(e.b5, b6, language);
            }
            break;
        }
        case EventKind::CoverOpened:
            add(prefix + tr(txt::log::CoverOpened), LineColour::Red, 11, true);
            break;
        case EventKind::Sanction:
            // Only b6 values 1, 0 and 3 produce a line; any other sanction event is left out of
            // the list.
            if (e.b6 == 1)
                add(prefix + tr(txt::log::SanctionMusic), LineColour::Fuchsia, 10, true);
            else if (e.b6 == 0)
                add(prefix + tr(txt::log::SanctionEnded), LineColour::Fuchsia, 10, true);
            else if (e.b6 == 3)
                add(prefix + tr(txt::log::SanctionLive), LineColour::Fuchsia, 10, true);
            break;
        case EventKind::Illegal: {
            QString bytes;
            for (uint8_t b : e.raw)
                bytes += HexToString(b);
            add(prefix + tr(txt::log::IllegalData) + bytes, LineColour::Red, 8, std::nullopt);
            break;
        }
        }
    }
    // 64 is also the cap DecodeTocRecord puts on a day's event count.
    if (events.size() == size_t(MaxEventsPerDay))
        add(tr(txt::log::MemoryFullEllipsis), LineColour::Blue, 11, true);
    return list;
}

} // namespace lmt::client
