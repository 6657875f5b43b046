/*
 * Converts a ConfigImage to and from the 538-byte file and reads and writes that file on disk.
 * Encoding starts from zeros and writes three slots for each of seven 12-byte day records from
 * offset 4. It then writes twenty 20-byte bypass records from offset 88, 32 spaces, and the
 * marker. Decoding first checks the length and every slot, and only then replaces the slot and
 * bypass tables of the image. EncodeDownloadedFile overlays the limiter table's out-of-range slots
 * on the normal encoding. Saving goes through QSaveFile.
 */
#include <core/ConfigFile.h>

#include <QFile>
#include <QSaveFile>

namespace lmt::config {

namespace {

// Within a day record, slot s keeps its attenuation at +4s, its hour at +4s+2 and its minute at
// +4s+3. Byte +4s+1 is written as zero and not read.
constexpr int DaysOffset = 4;
constexpr int DayBytes = 12;
constexpr int BypassOffset = 88;
// A bypass record holds the start date at +0..+3 and the end date at +9..+12, each as a two-byte
// year, a month and a day, and the enabled flag at +18. Twenty records from 88 end at 488, the
// minimum file size.
constexpr int PeriodBytes = 20;
// The spaces fill 488..519; the marker fills 521..530, and the bytes after it stay zero.
constexpr int BlanksOffset = 488;
constexpr int MarkerOffset = 521;
constexpr char Marker[] = "#LUMOR LMT";

void PutYear(QByteArray& b, int at, int year) {
    // The low byte comes first: for example, 2024 = 0x07E8 is stored as E8 then 07.
    b[at] = char(year & 0xFF);
    b[at + 1] = char((year >> 8) & 0xFF);
}

int GetYear(const QByteArray& b, int at) {
    // Casting to uint8_t keeps a byte such as 0xE8 from being sign-extended when char is signed.
    return std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8);
}

QDate FileDate(const QByteArray& b, int at) {
    const int year = GetYear(b, at);
    const int month = std::uint8_t(b[at + 2]);
    const int day = std::uint8_t(b[at + 3]);
    // The fields are checked before QDate is built, so any value outside these ranges gives an
    // invalid date.
    if (month < 1 || month > 12 || year < 1997 || year > 2096 || day < 1 || day > 31)
        return {};
    return QDate(year, month, day); // invalid when the day does not exist
}

// The first time slot field out of range, named; empty when all are in range.
QString SlotFault(const QByteArray& b) {
    for (int d = 0; d < DayCount; ++d) {
        const int at = DaysOffset + DayBytes * d;
        for (int s = 0; s < 3; ++s) {
            // The slots are checked day by day in file order, and only the first fault is
            // reported.
            const QString fault =
                SlotValueFault(d, s + 1, std::uint8_t(b[at + 4 * s]),
                               std::uint8_t(b[at + 4 * s + 2]), std::uint8_t(b[at + 4 * s + 3]));
            if (!fault.isEmpty())
                return fault;
        }
    }
    return {};
}

} // namespace

QByteArray EncodeConfigFile(const ConfigImage& image) {
    // Zero-filled, so every byte not written below, including the unused slot and bypass bytes, is
    // zero.
    QByteArray b(ConfigFileSize, '\0');
    for (int d = 0; d < DayCount; ++d) {
        const DaySlots& day = image.Days[size_t(d)];
        const int at = DaysOffset + DayBytes * d;
        const std::uint8_t values[] = {day.Att1,   day.Start1, day.Att2,
                                       day.Start2, day.Att3,   day.Start3};
        for (int s = 0; s < 3; ++s) {
            b[at + 4 * s] = char(values[2 * s]);
            // The quarter index is split into hour and minute: for example, Start1 28 gives 07:00,
            // and 96 gives 24:00.
            b[at + 4 * s + 2] = char(QuarterHour(values[2 * s + 1]));
            b[at + 4 * s + 3] = char(QuarterMinute(values[2 * s + 1]));
        }
    }
    for (int p = 0; p < BypassCount; ++p) {
        const BypassPeriod& period = image.Bypass[size_t(p)];
        const int at = BypassOffset + PeriodBytes * p;
        PutYear(b, at, period.Start.year());
        b[at + 2] = char(period.Start.month());
        b[at + 3] = char(period.Start.day());
        PutYear(b, at + 9, period.End.year());
        b[at + 11] = char(period.End.month());
        b[at + 12] = char(period.End.day());
        // Decoding treats only exactly 1 as enabled.
        b[at + 18] = period.Enabled ? 1 : 0;
    }
    for (int i = BlanksOffset; i < BlanksOffset + 32; ++i)
        b[i] = ' ';
    // The marker's ten characters replace ten bytes, so the size stays 538.
    b.replace(MarkerOffset, 10, Marker);
    return b;
}

QByteArray EncodeDownloadedFile(const ConfigImage& image, const DeviceTable& table) {
    QByteArray b = EncodeConfigFile(image);
    for (int d = 1; d <= 7; ++d) {
        const int at = DaysOffset + DayBytes * ImageDayOfLimiterDay(d);
        for (int s = 0; s < 3; ++s) {
            const std::uint8_t* p = table.data() + (d - 1) * TableDayBytes + 3 * s;
            // A slot in range keeps the image's encoding; only out-of-range slots are copied
            // verbatim from the table.
            if (SlotValueFault(ImageDayOfLimiterDay(d), s + 1, p[0], p[1], p[2]).isEmpty())
                continue;
            b[at + 4 * s] = char(p[0]);
            b[at + 4 * s + 2] = char(p[1]);
            b[at + 4 * s + 3] = char(p[2]);
        }
    }
    return b;
}

bool DecodeConfigFile(const QByteArray& b, ConfigImage& image, const QDate& todayUtc,
                      QString* error) {
    // Any length from 488 up is accepted; nothing past the bypass records is read.
    if (b.size() < ConfigFileMinimum) {
        if (error)
            *error = QStringLiteral("not a configuration file (%1 bytes, at least %2 expected)")
                         .arg(b.size())
                         .arg(ConfigFileMinimum);
        return false;
    }
    // Checked whole before anything changes: a refused file leaves the image as it was.
    if (const QString fault = SlotFault(b); !fault.isEmpty()) {
        if (error)
            *error = fault;
        return false;
    }
    for (int d = 0; d < DayCount; ++d) {
        DaySlots& day = image.Days[size_t(d)];
        const int at = DaysOffset + DayBytes * d;
        auto att = [&](int s) { return std::uint8_t(b[at + 4 * s]); };
        auto start = [&](int s) {
            // Minutes are floored to the quarter: 07:20 gives 29, read back as 07:15. SlotFault
            // has already kept the result at 96 or below.
            return std::uint8_t(
                QuarterFromTime(std::uint8_t(b[at + 4 * s + 2]), std::uint8_t(b[at + 4 * s + 3])));
        };
        day.Att1 = att(0);
        day.Start1 = start(0);
        day.Att2 = att(1);
        day.Start2 = start(1);
        day.Att3 = att(2);
        day.Start3 = start(2);
    }
    for (int p = 0; p < BypassCount; ++p) {
        const int at = BypassOffset + PeriodBytes * p;
        const QDate start = FileDate(b, at);
        const QDate end = FileDate(b, at + 9);
        BypassPeriod& period = image.Bypass[size_t(p)];
        // An invalid start becomes today and an invalid end becomes tomorrow, each decided on its
        // own.
        period.Start = start.isValid() ? start : todayUtc;
        period.End = end.isValid() ? end : todayUtc.addDays(1);
        period.Enabled = b[at + 18] == 1;
    }
    return true;
}

bool SaveConfigFile(const QString& path, const ConfigImage& image, QString* error) {
    return SaveConfigFile(path, EncodeConfigFile(image), error);
}

bool SaveConfigFile(const QString& path, const QByteArray& data, QString* error) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // step leaves the target unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool LoadConfigFile(const QString& path, ConfigImage& image, const QDate& todayUtc,
                    QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Only the first 538 bytes mean anything; the rest is not read.
    const QByteArray data = file.read(ConfigFileSize);
    return DecodeConfigFile(data, image, todayUtc, error);
}

} // namespace lmt::config
