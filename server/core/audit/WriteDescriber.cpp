/*
 * Turns a MemoryDelta of written bytes into readable AuditChange entries. A fixed table of Field
 * records, built once by AllFields, names regions of the limiter's memory map and gives each Part
 * a formatter. DescribeWrites walks that table in its order and reports every field that a written
 * cell touches, taking bytes the delta lacks from the MemoryShadow. It drops changes that read the
 * same unless asked to keep them, then lists cells that no field covers as hexadecimal runs.
 * DescribeCommand and HexBytes put non-write frames and raw bytes into words.
 */
#include <core/audit/WriteDescriber.h>

#include "Commands.h"
#include "Conversions.h"
#include "MemoryMap.h"

#include <QSet>

#include <algorithm>

#include <functional>

namespace lmt::server {

namespace {

using Format = std::function<QString(const QByteArray&)>;

// A named piece of memory: the cells it covers and how its value reads. A
// time slot has two parts (its start time, its attenuation) in two tables:
// each is shown when it is known.
struct Part {
    // Read in this order and joined into one byte array before format sees them.
    QList<MemoryCell> cells;
    // Gets exactly the part's bytes; unknown bytes mean it is not called at all.
    Format format;
};

// The first constructor gives a field with one part, the second several parts; the second leaves
// unit empty and both flags false.
struct Field {
    Field(QString what_, QList<MemoryCell> cells, Format format, QString unit_ = {},
          bool afterOnly_ = false, bool silent_ = false)
        : what(std::move(what_)), parts{{std::move(cells), std::move(format)}},
          unit(std::move(unit_)), afterOnly(afterOnly_), silent(silent_) {}
    Field(QString what_, QList<Part> parts_) : what(std::move(what_)), parts(std::move(parts_)) {}

    QString what;
    QList<Part> parts;
    // Put once after the new value, never after the old one.
    QString unit;
    // Set only for the clock here: the old value is never shown and the change never counts as
    // unchanged.
    bool afterOnly = false;
    bool silent = false; // written by the programs as filler: covered, never shown
};

// Index 0 is Sunday; time slot day d uses kDays[d], the clock's day register uses kDays[day - 1].
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

// Maps an area-relative address to its wire form with mem::ToWire and packs high and low into one
// 16-bit address: high 0x4A, low 0x10 gives 0x4A10.
MemoryCell Cell(uint8_t area, int32_t address) {
    const auto wire = mem::ToWire(area, address);
    return {false, wire->bank, uint16_t((wire->high << 8) | wire->low)};
}

// One cell per address from span.address up to, not including, span.End().
QList<MemoryCell> Cells(const mem::Span& span) {
    QList<MemoryCell> cells;
    for (int32_t a = span.address; a < span.End(); ++a)
        cells << Cell(span.area, a);
    return cells;
}

// Display memory is not mapped through ToWire: its addresses are used as they stand, marked
// display and put in the internal bank.
QList<MemoryCell> DisplayCells(const mem::Span& span) {
    QList<MemoryCell> cells;
    for (int32_t a = span.address; a < span.End(); ++a)
        cells << MemoryCell{true, Bank::Internal, uint16_t(a)};
    return cells;
}

// Past the end it reads 0, so a formatter given fewer bytes than it expects reads zeros instead of
// running off the array.
uint8_t At(const QByteArray& b, int i) {
    return i < b.size() ? uint8_t(b[i]) : 0;
}

// The first byte is the most significant: 01 02 gives 258. Only the last four bytes survive the
// 32-bit shifts.
quint32 BigEndian(const QByteArray& b) {
    quint32 v = 0;
    for (const char c : b)
        v = (v << 8) | uint8_t(c);
    return v;
}

QString Number(const QByteArray& b) {
    return QString::number(BigEndian(b));
}
QString Level(const QByteArray& b) {
    return ConvertLMTLevelToString(At(b, 0));
}
// Counts in half units: 7 gives "3.5", 8 gives "4.0".
QString HalfSeconds(const QByteArray& b) {
    const int v = At(b, 0);
    return QString::number(v / 2) + (v % 2 ? QStringLiteral(".5") : QStringLiteral(".0"));
}
// Pads to two digits: 7 gives "07".
QString Two(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
// Single-byte text up to its first 0 (or erased 255), trailing blanks dropped.
QString Text(const QByteArray& b) {
    QString out;
    for (const char c : b) {
        const auto u = uint8_t(c);
        if (u == 0 || u == 0xFF)
            break;
        out += (u >= 0x20 && u < 0x7F) ? QChar(QLatin1Char(c)) : QChar(u);
    }
    out = out.trimmed();
    // The trimmed text is cut to 60 characters and put in quotes.
    return QLatin1Char('"') + out.left(60) + QLatin1Char('"');
}
// year - 2000, month, day[, hour, minute]
QString Date(const QByteArray& b) {
    // A first byte of 0xFF reads as "none", as erased memory does.
    if (At(b, 0) == 0xFF)
        return QStringLiteral("none");
    QString text =
        QStringLiteral("%1-%2-%3").arg(2000 + At(b, 0)).arg(Two(At(b, 1)), Two(At(b, 2)));
    if (b.size() >= 5)
        text += QStringLiteral(" %1:%2").arg(Two(At(b, 3)), Two(At(b, 4)));
    return text;
}

// The order of these lines is the order in which the changes are reported.
void AddSettings(QList<Field>& f) {
    namespace s = mem::settings;
    f << Field{QStringLiteral("threshold"), Cells(s::Threshold), Number, QStringLiteral(" dBA")};
    f << Field{QStringLiteral("microphone correction"), Cells(s::MicCorrection), Level,
               QStringLiteral(" dB")};
    // Only the ReinitRequest value gets a name; any other value shows as its number.
    f << Field{QStringLiteral("status byte"), Cells(s::StatusByte), [](const QByteArray& b) {
                   return At(b, 0) == s::ReinitRequest ? QStringLiteral("re-initialise at reset")
                                                       : QString::number(At(b, 0));
               }};
    f << Field{QStringLiteral("configuration"), Cells(s::ConfigMarker), [](const QByteArray& b) {
                   switch (At(b, 0)) {
                   case s::ConfigValid:
                       return QStringLiteral("valid");
                   case s::ConfigWriting:
                       return QStringLiteral("being written");
                   default:
                       return QStringLiteral("marker ") + QString::number(At(b, 0));
                   }
               }};
    f << Field{QStringLiteral("output level"), Cells(s::OutputLevel), Level, QStringLiteral(" dB")};
    f << Field{QStringLiteral("maximum attenuation"), Cells(s::MaxAttenuation), Level,
               QStringLiteral(" dB")};
    f << Field{QStringLiteral("reserved settings byte"), Cells(s::Reserved), Number};
    f << Field{QStringLiteral("sanction duration"), Cells(s::SanctionDuration), Number,
               QStringLiteral(" s")};
    f << Field{QStringLiteral("time before sanction"), Cells(s::TimeBeforeSanction), HalfSeconds,
               QStringLiteral(" s")};
    f << Field{QStringLiteral("power-up mute"), Cells(s::PowerUpMute), HalfSeconds,
               QStringLiteral(" s")};
    f << Field{QStringLiteral("EEPROM test request"), Cells(s::TestRequest), Number};
}

// Slot i of day d: start time in the times block, attenuation in the other.
void AddTimeSlots(QList<Field>& f) {
    // Each day has one record in each table; day 0 is Sunday, as in kDays.
    for (int d = 0; d < 7; ++d) {
        const mem::Span times = mem::SlotTimes.Record(d);
        const mem::Span atts = mem::SlotAttenuations.Record(d);
        for (int i = 0; i < 3; ++i) {
            // Slot i's start time is bytes 2i and 2i+1 as hour and minute, so slot 3 reads bytes 4
            // and 5.
            const Part time{Cells(times.Field(2 * i, 2)), [](const QByteArray& b) {
                                return QStringLiteral("%1:%2").arg(Two(At(b, 0)), Two(At(b, 1)));
                            }};
            // Slot i's attenuation is byte i: 6 shows as "−6 dB", 0 as "0 dB".
            const Part attenuation{Cells(atts.Field(i, 1)), [](const QByteArray& b) {
                                       return At(b, 0) == 0
                                                  ? QStringLiteral("0 dB")
                                                  : QStringLiteral("\u2212%1 dB").arg(At(b, 0));
                                   }};
            f << Field{QStringLiteral("time slot %1 %2").arg(i + 1).arg(QLatin1String(kDays[d])),
                       QList<Part>{time, attenuation}};
        }
        // Bytes 6 and 7 of the times record and byte 3 of the attenuations record belong to no
        // slot. As silent fields they are covered but never listed.
        f << Field{QString(), Cells(times.Field(6, 2)), Number, {}, false, true};
        f << Field{QString(), Cells(atts.Field(3, 1)), Number, {}, false, true};
    }
}

void AddTables(QList<Field>& f) {
    for (int k = 0; k < mem::DaylightSaving.count; ++k)
        f << Field{QStringLiteral("daylight-saving rule %1").arg(k + 1),
                   Cells(mem::DaylightSaving.Record(k)), [](const QByteArray& b) {
                       // Eight bytes: start year offset, month, day, hour, then the same four for
                       // the end.
                       if (At(b, 0) == 0xFF)
                           return QStringLiteral("none");
                       return QStringLiteral("%1-%2-%3 %4:00 to %5-%6-%7 %8:00")
                           .arg(2000 + At(b, 0))
                           .arg(Two(At(b, 1)), Two(At(b, 2)), Two(At(b, 3)))
                           .arg(2000 + At(b, 4))
                           .arg(Two(At(b, 5)), Two(At(b, 6)), Two(At(b, 7)));
                   }};
    for (int k = 0; k < mem::TableOfContents.count; ++k)
        f << Field{QStringLiteral("log table of contents entry %1").arg(k + 1),
                   Cells(mem::TableOfContents.Record(k)), HexBytes};
    f << Field{QStringLiteral("event log pointers"), Cells(mem::EventPointers), HexBytes};
    f << Field{QStringLiteral("sample pointers"), Cells(mem::SamplePointers), HexBytes};
    f << Field{QStringLiteral("log FAT pointers"), Cells(mem::FatPointers), HexBytes};
    for (int d = 0; d < 7; ++d)
        f << Field{QStringLiteral("display day name %1").arg(QLatin1String(kDays[d])),
                   Cells(mem::DayAbbreviations.Record(d)), Text};
    f << Field{QStringLiteral("display level label"), Cells(mem::LevelLabel), Text};
    for (int k = 0; k < mem::DisplayWordSlots.count; ++k)
        f << Field{QStringLiteral("display word %1").arg(k + 1),
                   Cells(mem::DisplayWordSlots.Record(k)), Text};
    // Values 1 to 4 get a name; any other value shows as its number.
    f << Field{QStringLiteral("limiter language"), Cells(mem::DisplayLanguage),
               [](const QByteArray& b) {
                   static const char* const names[] = {"English", "Dutch", "German", "French"};
                   const int v = At(b, 0);
                   return v >= 1 && v <= 4 ? QString::fromLatin1(names[v - 1]) : QString::number(v);
               }};
}

void AddHistory(QList<Field>& f) {
    // The identity texts lie one after another in this order, each as long as its size.
    struct Identity {
        const char* name;
        int size;
    };
    static const Identity identity[] = {{"company", 30},  {"contact", 30}, {"address", 50},
                                        {"ZIP code", 15}, {"place", 20},   {"country", 20},
                                        {"telephone", 15}};
    for (int k = 0; k < mem::UploadHistory.count; ++k) {
        const mem::Span entry = mem::UploadHistory.Record(k);
        const QString name = QStringLiteral("upload history entry %1 ").arg(k + 1);
        // Five bytes, so the date is shown with hour and minute.
        f << Field{name + QStringLiteral("date"), Cells(entry.Field(mem::history::Date, 5)), Date};
        f << Field{name + QStringLiteral("installer number"),
                   Cells(entry.Field(mem::history::Installer, 3)), Number};
        f << Field{name + QStringLiteral("changes"), Cells(entry.Field(mem::history::Flags, 1)),
                   [](const QByteArray& b) {
                       static const char* const names[] = {"system settings", "DST table",
                                                           "time slots", "clock"};
                       QStringList out;
                       for (int bit = 0; bit < 4; ++bit)
                           if (At(b, 0) & (1 << bit))
                               out << QLatin1String(names[bit]);
                       return out.isEmpty() ? QStringLiteral("none")
                                            : out.join(QStringLiteral(", "));
                   }};
        // Bytes 9 to 15 of an entry are covered silently.
        f << Field{QString(), Cells(entry.Field(9, 7)), Number, {}, false, true};
        // The offset grows by each size in turn, so the seven texts take 180 bytes from
        // mem::history::Identity on.
        int offset = mem::history::Identity;
        for (const Identity& id : identity) {
            f << Field{name + QLatin1String(id.name), Cells(entry.Field(offset, id.size)), Text};
            offset += id.size;
        }
        // Whatever the entry holds after the identity texts is covered silently.
        f << Field{QString(), Cells(entry.Field(offset, entry.size - offset)), Number, {}, false,
                   true};
    }
    f << Field{QStringLiteral("serial number"), Cells(mem::SerialNumber), [](const QByteArray& b) {
                   return BigEndian(b) == mem::NoSerialNumber ? QStringLiteral("none") : Number(b);
               }};
    for (int k = 0; k < mem::NoteSlots.count; ++k)
        f << Field{QStringLiteral("service note %1").arg(k + 1), Cells(mem::NoteSlots.Record(k)),
                   Text};
    static const char* const owner[] = {"name", "address", "ZIP code", "place", "telephone"};
    for (int k = 0; k < mem::OwnerFields.count; ++k)
        f << Field{QStringLiteral("owner ") + QLatin1String(owner[k]),
                   Cells(mem::OwnerFields.Record(k)), Text};
}

void AddInternalAndClock(QList<Field>& f) {
    // The counter is halved with integer division: 9 gives "4 h".
    f << Field{QStringLiteral("alive time"), Cells(mem::AliveTime),
               [](const QByteArray& b) { return QString::number(BigEndian(b) / 2); },
               QStringLiteral(" h")};
    f << Field{QStringLiteral("power cycles"), Cells(mem::PowerCycles), Number};
    f << Field{QStringLiteral("cover mute latch"), Cells(mem::CoverMuteLatch),
               [](const QByteArray& b) {
                   return At(b, 0) == 0xFF ? QStringLiteral("released") : Number(b);
               }};
    f << Field{
        QStringLiteral("graduation date"), Cells(mem::GraduationDate), [](const QByteArray& b) {
            return At(b, 0) == mem::GraduationDisabled ? QStringLiteral("disabled") : Date(b);
        }};
    // The registers are decoded with DallasFormatToByte. Bytes 6, 5 and 4 give year, month and
    // date; bytes 2, 1 and 0 give hour, minute and second. Day 1 to 7 adds a day name with 1 as
    // Sunday, and any other day value adds nothing.
    f << Field{QStringLiteral("clock set to"),
               Cells(mem::ClockRegisters),
               [](const QByteArray& b) {
                   const auto bcd = [&](int i) { return Two(DallasFormatToByte(At(b, i))); };
                   const int day = At(b, 3);
                   return QStringLiteral("20%1-%2-%3 %4:%5:%6%7")
                       .arg(bcd(6), bcd(5), bcd(4), bcd(2), bcd(1), bcd(0))
                       .arg(day >= 1 && day <= 7 ? QStringLiteral(" (%1)").arg(kDays[day - 1])
                                                 : QString());
               },
               {},
               true};
    // The one clock byte just after the registers is covered silently.
    f << Field{QString(), Cells({mem::Area::Clock, mem::ClockRegisters.End(), 1}),
               Number,    {},
               false,     true};
    f << Field{QStringLiteral("display alive time"), DisplayCells(mem::display::AliveTime),
               [](const QByteArray& b) { return QString::number(BigEndian(b) / 2); },
               QStringLiteral(" h")};
    f << Field{QStringLiteral("display power cycles"), DisplayCells(mem::display::PowerCycles),
               Number};
    f << Field{QStringLiteral("display settings"), DisplayCells(mem::display::Settings), HexBytes};
    f << Field{QStringLiteral("display integration time"),
               DisplayCells(mem::display::IntegrationTime),
               [](const QByteArray& b) {
                   // Counts in fifths of a second shown as tenths: 13 becomes 26, shown as "2.6".
                   const int tenths = At(b, 0) * 2;
                   return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
               },
               QStringLiteral(" s")};
}

// Built on the first call and kept as a function-local static, so the cell lists are worked out
// only once.
const QList<Field>& AllFields() {
    static const QList<Field> fields = [] {
        QList<Field> f;
        AddSettings(f);
        AddTimeSlots(f);
        AddTables(f);
        AddHistory(f);
        AddInternalAndClock(f);
        return f;
    }();
    return fields;
}

// A part's bytes before or after the delta; nothing when one is not known.
std::optional<QByteArray> Value(const Part& part, const MemoryDelta& delta,
                                const MemoryShadow& known, bool after) {
    QByteArray out;
    for (const MemoryCell& cell : part.cells) {
        const MemoryDelta::Cell* c = delta.Find(cell);
        std::optional<uint8_t> b =
            c ? (after ? std::optional<uint8_t>(c->after) : c->before) : known.Byte(cell);
        if (!b)
            return std::nullopt;
        out += char(*b);
    }
    return out;
}

// The texts of the parts known, joined; empty when none is.
QString Text(const Field& field, const MemoryDelta& delta, const MemoryShadow& known, bool after) {
    QStringList texts;
    for (const Part& part : field.parts)
        if (const auto bytes = Value(part, delta, known, after))
            texts << part.format(*bytes);
    return texts.join(QLatin1Char(' '));
}

// Display cells show a decimal address. Others show a bank and a four-digit upper-case hexadecimal
// address, as in "bank 01 address 0x4A10".
QString WireName(const MemoryCell& cell) {
    if (cell.display)
        return QStringLiteral("display address %1").arg(cell.address);
    return QStringLiteral("bank %1 address 0x%2")
        .arg(HexToString2(cell.bank),
             QString::number(cell.address, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

} // namespace

// Bytes 0x0A and 0xFF give "0A FF".
QString HexBytes(const QByteArray& bytes) {
    QStringList out;
    for (const char b : bytes)
        out << HexToString2(uint8_t(b));
    return out.join(QLatin1Char(' '));
}

// An unchanged or afterOnly change, or one whose old value is unknown, shows only the new value.
QString AuditChange::Text() const {
    if (unchanged)
        return what + QLatin1Char(' ') + after + unit + QStringLiteral(" (unchanged)");
    if (afterOnly || before.isEmpty())
        return what + QLatin1Char(' ') + after + unit;
    // "threshold 96 → 99 dBA": the unit once, as one would say it.
    return what + QLatin1Char(' ') + before + QStringLiteral(" \u2192 ") + after + unit;
}

// Only the first write to a cell records its before; later writes replace only after. A delta
// built from several writes so keeps the earliest old value and the latest new one. Cells beyond
// the end of before get no old value.
void MemoryDelta::Write(MemoryCell at, const QByteArray& data,
                        const QList<std::optional<uint8_t>>& before) {
    for (qsizetype i = 0; i < data.size(); ++i, at = at.Next()) {
        auto it = cells_.find(at.Key());
        if (it == cells_.end()) {
            Cell c;
            if (i < before.size())
                c.before = before[i];
            it = cells_.insert(at.Key(), c);
        }
        it->after = uint8_t(data[i]);
    }
}

// Returns null for a cell no write reached.
const MemoryDelta::Cell* MemoryDelta::Find(const MemoryCell& cell) const {
    const auto it = cells_.constFind(cell.Key());
    return it == cells_.constEnd() ? nullptr : &*it;
}

// A field is reported when any of its cells was written, even if the other cells come only from
// the shadow.
QList<AuditChange> DescribeWrites(const MemoryDelta& delta, const MemoryShadow& known,
                                  bool keepUnchanged) {
    QList<AuditChange> changes;
    QSet<quint32> covered;
    for (const Field& field : AllFields()) {
        bool touched = false;
        for (const Part& part : field.parts)
            for (const MemoryCell& cell : part.cells)
                touched = touched || delta.Find(cell) != nullptr;
        if (!touched)
            continue;
        // Every cell of a touched field is covered, including unwritten and silent ones, so none
        // of them reappears among the raw bytes.
        for (const Part& part : field.parts)
            for (const MemoryCell& cell : part.cells)
                covered.insert(cell.Key());
        if (field.silent)
            continue;
        const QString before = Text(field, delta, known, false);
        const QString after = Text(field, delta, known, true);
        // An empty text means no part's new bytes are known, which shows as "?".
        AuditChange change{field.what, before, after.isEmpty() ? QStringLiteral("?") : after,
                           field.unit, field.afterOnly};
        // Unchanged when every part the writes touched is known to hold what
        // it held: a time slot's attenuation written again as it was is no
        // change, whether or not its start time (in another table) is known.
        change.unchanged = !field.afterOnly;
        for (const Part& part : field.parts) {
            const bool partTouched =
                std::any_of(part.cells.begin(), part.cells.end(),
                            [&](const MemoryCell& c) { return delta.Find(c); });
            if (!partTouched)
                continue;
            // Bytes that read the same (a text's blank filler 00 or FF) are no change either.
            const auto was = Value(part, delta, known, false);
            const auto now = Value(part, delta, known, true);
            // An unknown old or new value counts as a change. Otherwise equal bytes, or different
            // bytes that format to the same text, keep the change unchanged.
            change.unchanged = change.unchanged && was && now &&
                               (*was == *now || part.format(*was) == part.format(*now));
        }
        if (change.unchanged && !keepUnchanged)
            continue; // written again as it was
        changes << change;
    }
    // Bytes no field names: runs of neighbouring cells.
    const auto& cells = delta.Cells();
    // The map is ordered by key, so each run starts at the lowest uncovered cell left.
    for (auto it = cells.constBegin(); it != cells.constEnd();) {
        if (covered.contains(it.key())) {
            ++it;
            continue;
        }
        const MemoryCell first = MemoryCell::FromKey(it.key());
        QByteArray before, after;
        bool beforeKnown = true;
        quint32 next = it.key();
        // A run ends at a gap in the keys, at a covered cell, or at 16 bytes: 20 uncovered cells
        // with consecutive keys give runs of 16 and 4.
        while (it != cells.constEnd() && it.key() == next && !covered.contains(it.key()) &&
               after.size() < 16) {
            beforeKnown = beforeKnown && it->before.has_value();
            // An unknown old byte is held as 0, but beforeKnown then hides the whole old text.
            before += char(it->before.value_or(0));
            after += char(it->after);
            ++next;
            ++it;
        }
        AuditChange change;
        change.what = WireName(first);
        change.before = beforeKnown ? HexBytes(before) : QString();
        change.after = HexBytes(after);
        // A run whose old bytes are not all known is never treated as unchanged.
        change.unchanged = beforeKnown && before == after;
        if (!change.unchanged || keepUnchanged)
            changes << change;
    }
    return changes;
}

// For the LED test, a parameter of 1 means on; anything else, a missing parameter included, means
// off. Any other command is shown as its hexadecimal byte followed by its parameters.
QString DescribeCommand(uint8_t command, const QByteArray& params) {
    switch (command) {
    case Cmd::Reset:
        return QStringLiteral("limiter reset");
    case Cmd::ReInit:
        return QStringLiteral("settings activated (re-init RAM)");
    case Cmd::DisplayActivate:
        return QStringLiteral("display settings activated");
    case Cmd::DisplayLedTest:
        return At(params, 0) == 1 ? QStringLiteral("display LED test on")
                                  : QStringLiteral("display LED test off");
    default: {
        QString text = QStringLiteral("command ") + HexToString2(command);
        if (!params.isEmpty())
            text += QLatin1Char(' ') + HexBytes(params);
        return text;
    }
    }
}

} // namespace lmt::server
