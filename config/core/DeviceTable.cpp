/*
 * Converts between the limiter's table and the configuration image, and builds the ":WT" and ":WD"
 * write commands. ApplyDeviceTable reads the table day by day and then period by period into the
 * image. DeviceTableFaults checks the same slot bytes, and BuildWriteTable walks the image in the
 * same order back into two-digit text. Days run Monday first in the table and Sunday first in the
 * image, so every day loop maps through ImageDayOfLimiterDay. BuildWriteTable can change DST rules
 * in the image, and CommandFits tells afterwards whether every number kept to its two digits.
 */
#include <core/DeviceTable.h>

namespace lmt::config {

namespace {

// Seven days of TableDayBytes (7 x 9 = 63); the bypass periods of six bytes each start right at
// this offset.
constexpr int SlotBytes = 63;
constexpr int BytesPerPeriod = 6;

QDate TableDate(std::uint8_t year, std::uint8_t month, std::uint8_t day) {
    // Fields out of range give an invalid date at once; month 2 day 30 passes this check and QDate
    // rejects it instead.
    if (month < 1 || month > 12 || year > 99 || day < 1 || day > 31)
        return {};
    return QDate(BypassYearFromTable(year), month, day); // invalid when the day does not exist
}

std::uint8_t StartFromTable(int hour, int minute) {
    const int quarter = QuarterFromTime(hour, minute);
    // A minute over 59 gives 255 rather than a quarter that would fold the extra minutes into
    // another time.
    return minute > 59 || quarter > 255 ? 255 : std::uint8_t(quarter);
}

} // namespace

int CommandYear(int year) {
    if (year >= 1993 && year <= 1999)
        return year - 1900;
    // The double modulo keeps the result in 0..255 for years before 1993: 1985 gives -15, then
    // 241, which DigToBCD writes as three characters.
    return ((year - 2000) % 256 + 256) % 256;
}

int BypassCommandYear(int year) {
    // 2024 gives 24 and 1998 gives 98; 2100 gives 100, three characters once written.
    return year < 2000 ? year - 1900 : year % 1000;
}

int BypassYearFromTable(int value) {
    // 97 gives 1997, while 96 gives 2096.
    return value >= 97 ? 1900 + value : 2000 + value;
}

std::uint8_t DstRuleByte(DstRule& rule) {
    if (!rule.Enabled)
        return 0;
    // Clamped in the rule itself, so the image keeps the corrected month. Start 3, end 10 gives 3
    // x 16 + 10 - 3 = 55.
    if (rule.StartMonth > 9)
        rule.StartMonth = 9;
    return std::uint8_t(rule.StartMonth * 16 + rule.EndMonth - 3);
}

void ApplyDeviceTable(ConfigImage& image, const DeviceTable& table, const QDate& todayUtc) {
    for (int d = 1; d <= 7; ++d) {
        DaySlots& day = image.Days[size_t(ImageDayOfLimiterDay(d))];
        const std::uint8_t* p = table.data() + (d - 1) * TableDayBytes;
        day.Att1 = p[0];
        day.Start1 = StartFromTable(p[1], p[2]);
        day.Att2 = p[3];
        day.Start2 = StartFromTable(p[4], p[5]);
        day.Att3 = p[6];
        day.Start3 = StartFromTable(p[7], p[8]);
    }
    // One invalid date disables the whole period and replaces both dates, so the table's other
    // date is not kept.
    for (int i = 0; i < BypassCount; ++i) {
        const std::uint8_t* p = table.data() + SlotBytes + i * BytesPerPeriod;
        const QDate start = TableDate(p[0], p[1], p[2]);
        const QDate end = TableDate(p[3], p[4], p[5]);
        BypassPeriod& period = image.Bypass[size_t(i)];
        if (start.isValid() && end.isValid())
            period = {start, end, true};
        else
            period = {todayUtc, todayUtc.addDays(1), false};
    }
}

QStringList DeviceTableFaults(const DeviceTable& table) {
    QStringList faults;
    for (int d = 1; d <= 7; ++d)
        for (int s = 0; s < 3; ++s) {
            // Three bytes per slot (attenuation, hour, minute), the same layout ApplyDeviceTable
            // reads.
            const std::uint8_t* p = table.data() + (d - 1) * TableDayBytes + 3 * s;
            const QString fault = SlotValueFault(ImageDayOfLimiterDay(d), s + 1, p[0], p[1], p[2]);
            if (!fault.isEmpty())
                faults << fault;
        }
    return faults;
}

QByteArray BuildWriteTable(ConfigImage& image, const QDate& localToday) {
    QByteArray out = ":WT";
    out.reserve(WriteTableLength);
    for (int d = 1; d <= 7; ++d) {
        const DaySlots& day = image.Days[size_t(ImageDayOfLimiterDay(d))];
        // Each slot becomes three two-digit numbers: attenuation, then the hour and minute of its
        // quarter-hour start.
        for (auto [att, start] : {std::pair{day.Att1, day.Start1}, std::pair{day.Att2, day.Start2},
                                  std::pair{day.Att3, day.Start3}}) {
            out += DigToBCD(att);
            out += DigToBCD(QuarterHour(start));
            out += DigToBCD(QuarterMinute(start));
        }
    }
    for (const BypassPeriod& period : image.Bypass) {
        if (!period.Enabled) {
            // A disabled period is written as twelve zeros, not as its stored dates.
            out += QByteArray(12, '0');
            continue;
        }
        for (const QDate& date : {period.Start, period.End}) {
            out += DigToBCD(BypassCommandYear(date.year()));
            out += DigToBCD(date.month());
            out += DigToBCD(date.day());
        }
    }
    out += DigToBCD(CommandYear(image.DstBaseYear));
    // Not const: DstRuleByte may clamp a rule's start month in the image.
    for (DstRule& rule : image.Dst)
        out += DigToHEX(DstRuleByte(rule));
    // Cut and padded with blanks to exactly OperatorNameLength characters, so the command length
    // stays fixed.
    out += image.OperatorName.left(OperatorNameLength)
               .leftJustified(OperatorNameLength, QLatin1Char(' '))
               .toLatin1();
    out += DigToBCD(CommandYear(localToday.year()));
    out += DigToBCD(localToday.month());
    out += DigToBCD(localToday.day());
    return WithChecksum(out);
}

QByteArray BuildWriteDate(const QDateTime& localNow) {
    const QDate date = localNow.date();
    const QTime time = localNow.time();
    QByteArray out = ":WD";
    // One digit, the ISO weekday 1 Monday .. 7 Sunday; with six pairs and the checksum the command
    // is 3 + 1 + 12 + 2 = 18 characters.
    out += DigToBCD(date.dayOfWeek(), 1);
    out += DigToBCD(CommandYear(date.year()));
    out += DigToBCD(date.month());
    out += DigToBCD(date.day());
    out += DigToBCD(time.hour());
    out += DigToBCD(time.minute());
    out += DigToBCD(time.second());
    return WithChecksum(out);
}

bool CommandFits(const QByteArray& command) {
    if (command.startsWith(":WT"))
        return command.size() == WriteTableLength;
    if (command.startsWith(":WD"))
        return command.size() == WriteDateLength;
    // Other commands have no fixed length to check.
    return true;
}

} // namespace lmt::config
