/*
 * Builds the simulated limiter's memory as it looks after some time in use, and also the display
 * unit's 256 bytes. FillFactoryImage erases internal and external memory to FF, then lays down
 * each region in turn through MemoryImage's put and fill calls; each helper in the anonymous
 * namespace fills one region. The upload history and the graduation date are placed relative to
 * the given day, while the DST table is computed from the calendar.
 */
#include "FactoryImage.h"

#include <lmt9/DeviceValues.h>
#include <lmt9/MemoryLayout.h>

namespace lmt::sim {

namespace L = layout;

namespace {

// Starts at the month's last day and steps back to a Sunday (Qt day 7). March 2004 ends on
// Wednesday the 31st, so this gives the 28th.
QDate LastSunday(int year, int month) {
    QDate d(year, month, QDate(year, month, 1).daysInMonth());
    while (d.dayOfWeek() != 7)
        d = d.addDays(-1);
    return d;
}

void FillTimeSlots(MemoryImage& m) {
    // Weekdays: quiet in the morning, more attenuation late at night; the
    // weekend (Friday, Saturday) allows more until late.
    struct Day {
        uint8_t h1, m1, h2, m2, h3, m3, a1, a2, a3;
    };
    const Day weekday{8, 0, 19, 0, 23, 0, 6, 0, 10};
    const Day weekend{10, 0, 20, 30, 23, 59, 6, 0, 4};
    // d counts the limiter's way, Sunday 1 to Saturday 7. Each day takes 8 bytes of times (three
    // hour/minute pairs and two zero bytes) and 4 bytes of attenuations.
    for (int d = 1; d <= 7; ++d) {
        const Day& s = (d == 6 || d == 7) ? weekend : weekday; // Friday, Saturday
        m.PutExternal(L::SlotTimes + 8 * (d - 1), {s.h1, s.m1, s.h2, s.m2, s.h3, s.m3, 0, 0});
        m.PutExternal(L::SlotAttenuations + 4 * (d - 1), {s.a1, s.a2, s.a3, 0});
    }
}

void FillDstTable(MemoryImage& m) {
    for (int i = 0; i < L::DstRecords; ++i) {
        const int year = L::DstFirstYear + i;
        const QDate start = LastSunday(year, 3);
        const QDate end = LastSunday(year, 10);
        const auto y = uint8_t(year - 2000);
        // Each year takes eight bytes: year - 2000, start month, start day, hour 2, then the same
        // for the end with hour 3. LimiterStatus::DaylightSaving reads these same offsets.
        m.PutExternal(L::DstTable + 8 * i, {y, uint8_t(start.month()), uint8_t(start.day()), 2, y,
                                            uint8_t(end.month()), uint8_t(end.day()), 3});
    }
}

void FillDisplayTexts(MemoryImage& m) {
    const char* days[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    for (int d = 0; d < 7; ++d)
        m.PutExternal(L::DayTexts + 2 * d, QByteArray(days[d], 2));
    m.PutExternal(L::LevelLabel, QByteArray("Lvl:"));
    const char* words[7] = {"Warning", "!LEVEL!", "  Muted", " Sanct.",
                            "  Fast!", "Calibr.", "   Live"};
    // Words go to slots 1 to 7, 8 bytes apart. Each QByteArray takes exactly DisplayWordLength
    // bytes from its string, with no terminator.
    for (int k = 1; k <= 7; ++k)
        m.PutExternal(L::DisplayWords + 8 * k, QByteArray(words[k - 1], L::DisplayWordLength));
    m.SetExternal(L::LanguageCode, 1); // English
}

struct Installer {
    const char* company;
    const char* person;
    const char* address;
    const char* zip;
    const char* place;
    const char* country;
    const char* phone;
    uint32_t number;
};

void PutHistory(MemoryImage& m, int k, const QDateTime& when, uint8_t flags, const Installer& who) {
    const int f = L::UploadHistory + L::HistoryEntrySize * k;
    const QDate d = when.date();
    const QTime t = when.time();
    m.PutExternal(f, {uint8_t(d.year() - 2000), uint8_t(d.month()), uint8_t(d.day()),
                      uint8_t(t.hour()), uint8_t(t.minute())});
    m.PutExternal24(f + 5, who.number);
    m.SetExternal(f + 8, flags);
    m.FillExternal(f + 9, 7, 0xFF);
    // Fixed-width text fields follow from offset 16: 30 + 30 + 50 + 15 + 20 + 20 + 15 = 180 bytes.
    // The 4 blanks after them end the entry at 16 + 180 + 4 = 200 bytes.
    int at = f + 16;
    const std::pair<const char*, int> fields[] = {
        {who.company, 30}, {who.person, 30},  {who.address, 50}, {who.zip, 15},
        {who.place, 20},   {who.country, 20}, {who.phone, 15}};
    for (const auto& [text, width] : fields) {
        m.PutText(at, QByteArray(text), width, ' ');
        at += width;
    }
    m.PutText(at, QByteArray(), 4, ' ');
}

void FillHistory(MemoryImage& m, const QDate& today) {
    // All entries are erased first, so only entries 0 to 2 hold data and entries 3 and 4 stay FF.
    m.FillExternal(L::UploadHistory, L::HistoryEntries * L::HistoryEntrySize, 0xFF);
    const Installer sound{"Soundcheck Installations",
                          "J. de Vries",
                          "Industrieweg 12",
                          "3542 AD",
                          "Utrecht",
                          "Netherlands",
                          "030-2412345",
                          4711};
    const Installer service{"LMT Service", "P. Janssen",  "Stationsplein 1", "5611 AB",
                            "Eindhoven",   "Netherlands", "040-2112233",     1001};
    // bits: 0 system settings, 1 DST table, 2 time slots, 3 clock
    PutHistory(m, 0, QDateTime(today.addDays(-400), QTime(14, 5)), 0x0F, sound);
    PutHistory(m, 1, QDateTime(today.addDays(-120), QTime(10, 42)), 0x05, service);
    PutHistory(m, 2, QDateTime(today.addDays(-9), QTime(16, 30)), 0x01, sound);
}

void FillOwner(MemoryImage& m) {
    const char* fields[5] = {"Cafe De Gouden Leeuw", "Oudegracht 101", "3511 AG", "Utrecht",
                             "030-2311111"};
    for (int i = 0; i < 5; ++i)
        m.PutText(L::Owner + L::OwnerFieldSize * i, QByteArray(fields[i]), L::OwnerFieldSize, 0);
}

void FillNotes(MemoryImage& m) {
    m.FillExternal(L::Notes, L::NoteSlots * L::NoteSize, 0xFF);
    const QByteArray subject("Microphone moved");
    const QByteArray memo("Microphone moved to the ceiling\r\nabove the bar. Recalibrated.");
    QByteArray slot;
    // The slot starts with the combined length of subject and memo, not counting the 0 separator
    // or the closing 1: 16 + 61 = 77 here. The other slots stay FF.
    slot.append(char(subject.size() + memo.size()));
    slot.append(subject).append('\0').append(memo).append('\1');
    m.PutExternal(L::Notes, slot);
}

} // namespace

void FillFactorySettings(MemoryImage& m) {
    m.PutExternal(0, {100, // threshold 100 dBA
                      192, // microphone correction 0.0 dB
                      0,   // status byte
                      L::ConfigValid,
                      186, // output level -3.0 dB
                      132, // maximum attenuation -30.0 dB
                      0,
                      30,  // sanction 30 s
                      20,  // 10.0 s before sanction
                      10,  // power-up mute 5.0 s
                      0}); // no test request
}

void ClearLog(MemoryImage& m) {
    m.FillExternal(L::Toc, L::TocRecords * 8, 0);
    m.FillExternal(L::EventStart, 12, 0);
    m.FillExternal(L::EventTable, L::EventRecords * L::EventSize, 0xFF);
    m.FillExternal(L::SampleRing, L::ExternalSize - L::SampleRing, 0xFF);
}

void FillFactoryImage(MemoryImage& m, const QDate& today, uint32_t serialNumber) {
    m.FillInternal(0xFF);
    m.SetInternal(0, 0);
    // Alive time in half hours: 17581 + 3 x 1461 = 21964.
    m.PutInternal24(L::AliveTime, 17581 + 3 * 1461); // a year, three months and some
    m.PutInternal24(L::PowerCycles, 412);
    m.SetInternal(L::CoverMuteLatch, LatchReleased);
    // Set one year ahead, so NotGraduated is false for a fresh image.
    const QDate graduation = today.addYears(1);
    m.SetInternal(L::GraduationDate, uint8_t(graduation.year() - 2000));
    m.SetInternal(L::GraduationDate + 1, uint8_t(graduation.month()));
    m.SetInternal(L::GraduationDate + 2, uint8_t(graduation.day()));

    m.FillExternal(0, L::ExternalSize, 0xFF);
    FillFactorySettings(m);
    FillTimeSlots(m);
    FillDstTable(m);
    ClearLog(m);
    FillDisplayTexts(m);
    FillHistory(m, today);
    // With the addresses listed in DeviceValues.h, the serial number (0x23E7) occupies the last
    // three bytes of the fifth history entry (0x2002 + 5 x 200 = 0x23EA). It must therefore be
    // written after FillHistory erases those entries.
    m.PutExternal24(L::SerialNumber, serialNumber);
    FillNotes(m);
    FillOwner(m);
}

std::vector<uint8_t> FactoryDisplayMemory() {
    namespace D = layout::display;
    std::vector<uint8_t> mem(D::Size, 0xFF);
    auto put24 = [&](int at, uint32_t v) {
        mem[size_t(at)] = uint8_t(v >> 16);
        mem[size_t(at + 1)] = uint8_t(v >> 8);
        mem[size_t(at + 2)] = uint8_t(v);
    };
    put24(D::AliveTime, 9000);
    put24(D::PowerCycles, 233);
    mem[D::BarFunction] = 255; // VU meter
    mem[D::MicThreshold] = 100;
    mem[D::Weighting] = 255;     // ANSI-A
    mem[D::MicCorrection] = 192; // 0 dB
    mem[D::Dimming] = 1;
    mem[D::TextIntensity] = 10;
    mem[D::DigitIntensity] = 10;
    mem[D::BarIntensity] = 7;
    mem[D::IntegrationTime] = 10; // 2 s
    return mem;
}

} // namespace lmt::sim
