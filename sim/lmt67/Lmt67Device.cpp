/*
 * Plays the limiter's side of its serial protocol. Feed gathers characters into a frame that
 * starts with ':' and fixes its length from the first three characters. On the frame's last
 * character, Complete checks the two hex checksum digits, carries out the command and passes the
 * reply to Reply, which applies any fault set for that command. Commands share the 183-byte table,
 * the DST bytes and base year, the operator name, the update date, a clock offset from now_, and
 * damaged table pairs. Log lines pile up until TakeLog takes them.
 */
#include "Lmt67Device.h"

#include <algorithm>
#include <utility>

namespace lmt::sim {

namespace {

// A command that stalls this long in the middle is abandoned.
constexpr qint64 InterCharGapMs = 1000;
// Whole frame lengths, counting ':', the two command letters and two checksum digits: 481 is 3 +
// 476 payload + 2, and 18 is 3 + 13 + 2.
constexpr int WriteTableLength = 481;
constexpr int WriteDateLength = 18;

// 60 becomes "3C".
QByteArray Hex2(std::uint8_t v) {
    static const char hex[] = "0123456789ABCDEF";
    const char pair[2] = {hex[v >> 4], hex[v & 15]};
    return QByteArray(pair, 2);
}

// Only the last two decimal digits are kept: 2024 gives "24" and 7 gives "07".
QByteArray Dec2(int v) {
    const char pair[2] = {char('0' + (v / 10) % 10), char('0' + v % 10)};
    return QByteArray(pair, 2);
}

// 1999 gives 99 and 2024 gives 24.
int TwoDigitYear(int year) {
    return year < 2000 ? year - 1900 : year - 2000;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Two decimal digits, or -1.
int ParseDec2(const QByteArray& s, int at) {
    // "07" gives 7; a sign, a space or a letter gives -1.
    if (!IsDigit(s[at]) || !IsDigit(s[at + 1]))
        return -1;
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

int ParseHex2(const QByteArray& s, int at) {
    bool ok = false;
    // Base 16 takes upper or lower case: "3C" gives 60, "G1" gives -1.
    const int v = s.mid(at, 2).toInt(&ok, 16);
    return ok ? v : -1;
}

} // namespace

// The table holds seven days of nine bytes at 0..62, followed by six-byte bypass periods from 63
// up to byte 182.
Lmt67Device::Lmt67Device(std::function<QDateTime()> now) : now_(std::move(now)) {
    // A week like a small venue's: quiet evenings on weekdays, later on Friday
    // and Saturday (Monday first; attenuation, hour, minute three times a day).
    const std::uint8_t weekday[9] = {0, 7, 0, 5, 19, 0, 10, 23, 0};
    const std::uint8_t weekend[9] = {0, 9, 0, 3, 21, 30, 8, 23, 45};
    // Index 0 is Monday, so 4 and 5 are Friday and Saturday.
    for (int d = 0; d < 7; ++d)
        for (int i = 0; i < 9; ++i)
            table_[size_t(d * 9 + i)] = (d == 4 || d == 5) ? weekend[i] : weekday[i];
    // Two bypass periods: New Year's Eve and a summer festival weekend.
    const std::uint8_t periods[2][6] = {{25, 12, 31, 26, 1, 1}, {26, 7, 10, 26, 7, 13}};
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 6; ++i)
            table_[size_t(63 + p * 6 + i)] = periods[p][i];
    dst_.fill(0x37);
    // now_ is read once here, so the base year is the year at construction.
    dstBaseYear_ = now_().date().year();
    updatedBy_ = QByteArray("LUMOR Factory").leftJustified(32, ' ');
    updateDate_ = QDate(2024, 3, 15);
}

// The checksum makes the frame's byte sum a multiple of 256: a sum of 300 leaves 44, giving 212,
// and 300 + 212 = 512. The outer % 256 turns a remainder of 0 into 0 instead of 256.
std::uint8_t Lmt67Device::Checksum(const QByteArray& frame) {
    unsigned sum = 0;
    for (char c : frame)
        sum += std::uint8_t(c);
    return std::uint8_t((256 - sum % 256) % 256);
}

bool Lmt67Device::SetFaults(const QString& list, QString* error) {
    QMap<QString, Fault> faults;
    // The empty name stands for any command without an entry of its own; Reply falls back to it.
    static const QStringList commands = {QString(), "I", "RT", "RD", "WT", "WD"};
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString kind = item.section(QLatin1Char(':'), 0, 0).trimmed();
        // "silent:rt" gives kind "silent" and command "RT"; "checksum" alone gives command "", the
        // default.
        const QString command = item.section(QLatin1Char(':'), 1).trimmed().toUpper();
        Fault fault = Fault::None;
        if (kind == QStringLiteral("checksum"))
            fault = Fault::BadChecksum;
        else if (kind == QStringLiteral("silent"))
            fault = Fault::Silent;
        else if (kind == QStringLiteral("twice"))
            fault = Fault::BadThenGood;
        else if (kind != QStringLiteral("none")) {
            if (error)
                *error =
                    QStringLiteral("unknown fault '%1' (checksum, silent, twice, none)").arg(kind);
            return false;
        }
        if (!commands.contains(command)) {
            if (error)
                *error = QStringLiteral("unknown command '%1' (I, RT, RD, WT, WD)").arg(command);
            return false;
        }
        // A later item for the same command overrides an earlier one.
        faults[command] = fault;
    }
    // faults_ is replaced only when every item is valid; any error leaves the previous faults in
    // place.
    faults_ = faults;
    return true;
}

bool Lmt67Device::SetTablePair(int index, const QByteArray& pair, QString* error) {
    auto isPairChar = [](char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); };
    if (index < 0 || index >= int(table_.size()) || pair.size() != 2 || !isPairChar(pair[0]) ||
        !isPairChar(pair[1])) {
        if (error)
            *error = QStringLiteral("pair wants a table byte 0..182 and two characters 0-9 or A-F");
        return false;
    }
    // A damaged pair changes only what TableBody answers; a successful StoreTable clears it.
    damagedPairs_[index] = pair;
    return true;
}

QList<QByteArray> Lmt67Device::Feed(const QByteArray& bytes, qint64 nowMs) {
    QList<QByteArray> out;
    for (char c : bytes) {
        // The gap is checked before each byte: more than 1000 ms after the previous byte, a
        // partial frame is dropped and this byte starts afresh.
        if (!frame_.isEmpty() && nowMs - lastByteMs_ > InterCharGapMs) {
            log_ << QStringLiteral("dropped %1 (line went quiet)")
                        .arg(QString::fromLatin1(frame_.left(3)));
            frame_.clear();
            expected_ = 0;
        }
        lastByteMs_ = nowMs;
        if (frame_.isEmpty()) {
            // Characters before a ':' are skipped.
            if (c == ':')
                frame_ += c;
            continue; // noise between commands
        }
        frame_ += c;
        // The length is fixed once, at three characters. For ":I" the third character is already
        // the first checksum digit, so the frame is four long.
        if (expected_ == 0 && frame_.size() == 3) {
            const QByteArray head = frame_.left(3);
            if (head.startsWith(":I"))
                expected_ = 4;
            else if (head == ":RT" || head == ":RD")
                expected_ = 5;
            else if (head == ":WT")
                expected_ = WriteTableLength;
            else if (head == ":WD")
                expected_ = WriteDateLength;
            else {
                log_ << QStringLiteral("ignored %1").arg(QString::fromLatin1(head));
                frame_.clear();
                // A ':' in third place, as in ":X:RT…", starts a new frame, so a command right
                // after a bad head is not lost.
                if (c == ':')
                    frame_ += c;
                continue;
            }
        }
        if (expected_ > 0 && frame_.size() == expected_)
            Complete(out);
    }
    return out;
}

void Lmt67Device::Complete(QList<QByteArray>& out) {
    // The parser is reset first, so the early returns below still leave it ready for the next
    // frame.
    const QByteArray frame = frame_;
    frame_.clear();
    expected_ = 0;
    // The checksum covers ':' and the command letters as well as the payload.
    const QByteArray body = frame.left(frame.size() - 2);
    // A checksum that is not hex gives -1, which never equals a uint8 value, so the frame is
    // rejected.
    const int sent = ParseHex2(frame, int(frame.size()) - 2);
    const QString name = QString::fromLatin1(frame.mid(1, frame.startsWith(":I") ? 1 : 2));
    if (sent != Checksum(body)) {
        log_ << QStringLiteral("%1 bad checksum").arg(name);
        return; // a garbled command gets no answer
    }
    if (name == QStringLiteral("I"))
        Reply(out, name, IdentificationBody());
    else if (name == QStringLiteral("RT"))
        Reply(out, name, TableBody());
    else if (name == QStringLiteral("RD"))
        Reply(out, name, DateBody());
    else if (name == QStringLiteral("WT")) {
        // The 476 payload characters lie between the head and the checksum.
        if (!StoreTable(frame.mid(3, WriteTableLength - 5))) {
            log_ << QStringLiteral("WT rejected");
            return;
        }
        log_ << QStringLiteral("WT ok %1")
                    .arg(QString::fromLatin1(frame.mid(3, WriteTableLength - 5)));
        Reply(out, name, ":OK");
    } else if (name == QStringLiteral("WD")) {
        if (!StoreDate(frame.mid(3, WriteDateLength - 5))) {
            log_ << QStringLiteral("WD rejected");
            return;
        }
        log_ << QStringLiteral("WD ok %1").arg(LimiterTime().toString(Qt::ISODate));
        Reply(out, name, ":OK");
    }
}

void Lmt67Device::Reply(QList<QByteArray>& out, const QString& command, const QByteArray& body) {
    // The command's own fault applies, else the default kept under the empty name, else none.
    const Fault fault = faults_.value(command, faults_.value(QString(), Fault::None));
    const QByteArray good = body + Hex2(Checksum(body));
    // The uint8 cast wraps, so a checksum of 255 goes out as 00.
    const QByteArray bad = body + Hex2(std::uint8_t(Checksum(body) + 1));
    switch (fault) {
    case Fault::None:
        out << good;
        break;
    case Fault::BadChecksum:
        out << bad;
        break;
    case Fault::Silent:
        break;
    case Fault::BadThenGood:
        out << bad << good;
        break;
    }
    // The write commands were already logged with their details in Complete.
    if (command != QStringLiteral("WT") && command != QStringLiteral("WD"))
        log_ << command;
    if (fault != Fault::None)
        log_ << QStringLiteral("%1 fault applied").arg(command);
}

QByteArray Lmt67Device::IdentificationBody() const {
    // The reply is a fixed text, the version, the model, the status digit, the operator name cut
    // or padded to 32 characters, and the update date as YYMMDD.
    QByteArray b = ":ILUMOR LMT6RX/7RX  V";
    b += "2.31";
    // Any model other than 6 reports 7RX.
    b += model_ == 6 ? "6RX" : "7RX";
    b += char('0' + status_);
    b += updatedBy_.leftJustified(32, ' ', true);
    b += Dec2(TwoDigitYear(updateDate_.year()));
    b += Dec2(updateDate_.month());
    b += Dec2(updateDate_.day());
    return b;
}

QByteArray Lmt67Device::TableBody() const {
    QByteArray b = ":T";
    for (int i = 0; i < int(table_.size()); ++i)
        b += damagedPairs_.value(i, Dec2(table_[size_t(i)]));
    return b;
}

QDateTime Lmt67Device::LimiterTime() const {
    // The limiter's clock runs with now_, shifted by the offset that WD sets.
    return now_().addSecs(clockOffsetSecs_);
}

QByteArray Lmt67Device::DateBody() const {
    const QDateTime t = LimiterTime();
    QByteArray b = ":D";
    // dayOfWeek counts 1 for Monday through 7 for Sunday.
    b += char('0' + t.date().dayOfWeek());
    b += Dec2(t.date().year() % 100);
    b += Dec2(t.date().month());
    b += Dec2(t.date().day());
    b += Dec2(t.time().hour());
    b += Dec2(t.time().minute());
    b += Dec2(t.time().second());
    return b;
}

bool Lmt67Device::StoreTable(const QByteArray& p) {
    // 183 table numbers, the DST base year, 35 DST bytes, 32 name characters, a date.
    std::array<std::uint8_t, 183> table{};
    // Payload offsets: table 0..365, base year 366..367, DST 368..437 in hex, name 438..469, date
    // 470..475, for 476 characters in all.
    for (int i = 0; i < 183; ++i) {
        const int v = ParseDec2(p, 2 * i);
        if (v < 0)
            return false;
        table[size_t(i)] = std::uint8_t(v);
    }
    // The base year is checked together with the date below.
    const int base = ParseDec2(p, 366);
    std::array<std::uint8_t, 35> dst{};
    for (int i = 0; i < 35; ++i) {
        const int v = ParseHex2(p, 368 + 2 * i);
        if (v < 0)
            return false;
        dst[size_t(i)] = std::uint8_t(v);
    }
    const int y = ParseDec2(p, 470), m = ParseDec2(p, 472), d = ParseDec2(p, 474);
    if (base < 0 || y < 0 || m < 0 || d < 0)
        return false;
    // 24 gives 2024 and 95 gives 1995; the DST base year below switches at 93 instead.
    const QDate date(y >= 94 ? 1900 + y : 2000 + y, m, d);
    if (!date.isValid())
        return false;
    // Nothing is stored until every field has parsed, so a rejected write changes nothing.
    table_ = table;
    damagedPairs_.clear(); // the memory is written anew
    dst_ = dst;
    dstBaseYear_ = base >= 93 ? 1900 + base : 2000 + base;
    // The name is stored as sent, padding included.
    updatedBy_ = p.mid(438, 32);
    updateDate_ = date;
    return true;
}

bool Lmt67Device::StoreDate(const QByteArray& p) {
    // p[0] is the weekday digit, which is only checked to be a digit; YYMMDDhhmmss follows.
    if (p.size() != 13 || !IsDigit(p[0]))
        return false;
    int v[6];
    for (int i = 0; i < 6; ++i)
        if ((v[i] = ParseDec2(p, 1 + 2 * i)) < 0)
            return false;
    // The year is 2000 + YY; a month of 13 or an hour of 25 makes the moment invalid, and it is
    // rejected.
    const QDateTime set(QDate(2000 + v[0], v[1], v[2]), QTime(v[3], v[4], v[5]));
    if (!set.isValid())
        return false;
    // Kept as an offset so that the limiter's clock goes on running; setting it one hour ahead
    // gives 3600.
    clockOffsetSecs_ = now_().secsTo(set);
    return true;
}

QStringList Lmt67Device::TakeLog() {
    // The log is returned and left empty.
    return std::exchange(log_, {});
}

QString Lmt67Device::Describe() const {
    QStringList lines;
    static const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int d = 0; d < 7; ++d) {
        // For each of the three periods of a day, bytes hold attenuation, hour and minute; they
        // are printed as hour:minute -attenuation dB.
        const std::uint8_t* s = table_.data() + d * 9;
        lines << QStringLiteral("%1  %2:%3 -%4 dB  %5:%6 -%7 dB  %8:%9 -%10 dB")
                     .arg(QLatin1String(days[d]))
                     .arg(s[1])
                     .arg(s[2], 2, 10, QLatin1Char('0'))
                     .arg(s[0])
                     .arg(s[4])
                     .arg(s[5], 2, 10, QLatin1Char('0'))
                     .arg(s[3])
                     .arg(s[7])
                     .arg(s[8], 2, 10, QLatin1Char('0'))
                     .arg(s[6]);
    }
    for (int p = 0; p < 20; ++p) {
        const std::uint8_t* b = table_.data() + 63 + p * 6;
        // An all-zero period is an unused slot and is not shown.
        if (std::all_of(b, b + 6, [](std::uint8_t v) { return v == 0; }))
            continue;
        lines << QStringLiteral("bypass %1  %2-%3-%4 .. %5-%6-%7")
                     .arg(p + 1)
                     .arg(b[0])
                     .arg(b[1])
                     .arg(b[2])
                     .arg(b[3])
                     .arg(b[4])
                     .arg(b[5]);
    }
    for (auto it = damagedPairs_.cbegin(); it != damagedPairs_.cend(); ++it)
        lines << QStringLiteral("damaged: table byte %1 answers %2")
                     .arg(it.key())
                     .arg(QString::fromLatin1(it.value()));
    QStringList dst;
    for (std::uint8_t v : dst_)
        dst << QString::fromLatin1(Hex2(v));
    lines << QStringLiteral("dst from %1: %2").arg(dstBaseYear_).arg(dst.join(QLatin1Char(' ')));
    lines << QStringLiteral("last updated by \"%1\" on %2, status %3, clock %4")
                 .arg(QString::fromLatin1(updatedBy_).trimmed(), updateDate_.toString(Qt::ISODate))
                 .arg(status_)
                 .arg(LimiterTime().toString(Qt::ISODate));
    return lines.join(QLatin1Char('\n'));
}

} // namespace lmt::sim
