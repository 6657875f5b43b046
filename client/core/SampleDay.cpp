/*
 * Turns the limiter's logged day into data a user can read. SampleReads plans the memory reads of
 * a day's samples, and SampleStore::Take files each answer by its place in the day. LimitReads and
 * TakeLimitBlock do the same for the day's limit settings. DrawDay joins the samples, the active
 * periods and the limits into the graph series. LineRuns, ExportRows, ExportText and CsvText
 * render those series.
 */
#include <core/SampleDay.h>

#include <core/LogTexts.h>

#include <algorithm>

namespace lmt::client {

namespace {

// The ring's size in bytes: read offsets wrap at it, and a sample's second byte must lie below it.
constexpr int32_t RingBytes = mem::SampleRing.size;
constexpr int ReadBytes = 8; // four samples

// Forward distance in samples from `from` to `to` around the ring, taken in 64 bits so a smaller
// `to` does not wrap unsigned; e.g. from RingLength-2 to 1 gives 3.
int Distance(uint32_t from, uint32_t to) {
    return int((int64_t(to) - int64_t(from) + RingLength) % RingLength);
}

} // namespace

// Byte 63 gives 50+31=81 and stands for 81.5, so it rounds to 82; byte 61 gives 80 for 80.5 and
// stays at 80.
int SampleLevel(uint8_t byte) {
    int whole = 50 + byte / 2;
    if ((byte & 1) && (whole & 1))
        ++whole; // x.5 goes to the even neighbour
    return whole;
}

std::vector<mem::Span> SampleReads(uint32_t first, int count) {
    std::vector<mem::Span> reads;
    // Rounds the sample count up to whole reads of four; a count of 10 asks for 3 reads (24
    // bytes), and a negative count asks for none.
    int32_t left = (std::max(count, 0) + 3) / 4 * ReadBytes;
    // Byte offset of the first sample inside the ring; `first` is wrapped so any pointer value is
    // accepted.
    int32_t offset = int32_t(first % uint32_t(RingLength)) * mem::SampleSize;
    while (left > 0) {
        const int32_t address = mem::SampleRing.address + offset;
        // End of the bank holding this address; a read starting 4 bytes below it is cut to 4
        // bytes, and the next read starts at the bank's start.
        const int32_t bankEnd = (address / mem::BankSize + 1) * mem::BankSize;
        const int32_t n = std::min({ReadBytes, left, bankEnd - address});
        reads.push_back({mem::Area::External, address, n});
        // Past the ring's last byte the reads go on at the ring's start.
        offset = (offset + n) % RingBytes;
        left -= n;
    }
    return reads;
}

std::vector<mem::Span> LimitReads(int weekday) {
    // A weekday outside 0..6 is treated as Sunday or Saturday.
    const int w = std::clamp(weekday, 0, 6);
    // The order matters, because TakeLimitBlock tells the answers apart by index 0..3; (w + 6) % 7
    // takes Sunday back to Saturday.
    return {mem::SlotTimes.Record(w), mem::SlotAttenuations.Record(w),
            mem::SlotAttenuations.Record((w + 6) % 7).Field(2, 1), mem::settings::Threshold};
}

bool TakeLimitBlock(DayLimits& limits, int weekday, const MemoryBlock& block) {
    const auto reads = LimitReads(weekday);
    // An answer matches a read only when area, address and byte count are all the same.
    auto is = [&](const mem::Span& s) {
        return block.area == s.area && block.address == s.address && block.Count() == s.size;
    };
    auto byte = [&](int i) { return int(uint8_t(block.bytes[i])); };
    // Each slot start is an hour byte and a minute byte: bytes 7 and 30 give minute 450.
    if (is(reads[0])) {
        for (int k = 0; k < 3; ++k)
            limits.slotStart[size_t(k)] = byte(2 * k) * 60 + byte(2 * k + 1);
    } else if (is(reads[1])) {
        for (int k = 0; k < 3; ++k)
            limits.attenuation[size_t(k)] = byte(k);
    } else if (is(reads[2])) {
        limits.previousAttenuation = byte(0);
    } else if (is(reads[3])) {
        limits.threshold = byte(0);
    } else {
        // An unknown block leaves `limits` untouched.
        return false;
    }
    return true;
}

int LimitAt(const DayLimits& limits, int minute) {
    // Later slots override earlier ones in index order, so the starts are taken as ascending. With
    // threshold 95, slot starts 420/1080/1320, attenuations 0/5/10 and a previous value of 10,
    // minute 300 gives 85 and minute 600 gives 95.
    int a = limits.previousAttenuation;
    for (int k = 0; k < 3; ++k)
        if (minute >= limits.slotStart[size_t(k)])
            a = limits.attenuation[size_t(k)];
    return limits.threshold - a;
}

// Must come before the Take calls for a day: it clears every sample to invalid and resets the
// stored count.
void SampleStore::Reset(uint32_t first, int count) {
    first_ = first % uint32_t(RingLength);
    stored_ = 0;
    samples_.assign(size_t(std::clamp(count, 0, MaxSamplesPerDay)), Sample{});
    bytes_.assign(samples_.size(), {});
}

int SampleStore::Take(const MemoryBlock& block) {
    // Only answers from the external area that start inside the ring carry samples.
    if (block.area != mem::Area::External || !mem::SampleRing.Contains(block.address))
        return 0;
    int taken = 0;
    const int32_t start = block.address - mem::SampleRing.address;
    for (int i = 0; i + 1 < block.Count(); i += mem::SampleSize) {
        const int32_t offset = start + i;
        // Skips offsets that are off a sample boundary and samples whose second byte would pass
        // the ring's end.
        if (offset % mem::SampleSize || offset + 1 >= RingBytes)
            continue;
        const int relative = Distance(first_, uint32_t(offset / mem::SampleSize));
        // Places past the day's count (the spill of the last read) and places already filled (a
        // repeated answer) are ignored, so stored_ counts each place once.
        if (relative >= Count() || samples_[size_t(relative)].valid)
            continue;
        samples_[size_t(relative)] = {SampleLevel(uint8_t(block.bytes[i])),
                                      SampleLevel(uint8_t(block.bytes[i + 1])), true};
        bytes_[size_t(relative)] = {uint8_t(block.bytes[i]), uint8_t(block.bytes[i + 1])};
        ++taken;
    }
    stored_ += taken;
    return taken;
}

DayGraph DrawDay(const std::vector<Sample>& samples, const std::vector<ActivePeriod>& periods,
                 const DayLimits& limits) {
    DayGraph g;
    const int n = int(periods.size());
    const int count = int(samples.size());
    // offset(i) is the number of samples from the first period's start to period i; length(i) is
    // the number of samples from period i to the next period's pointer.
    auto offset = [&](int i) { return Distance(periods[0].pointer, periods[size_t(i)].pointer); };
    auto length = [&](int i) {
        return Distance(periods[size_t(i)].pointer, periods[size_t(i) + 1].pointer);
    };
    std::array<int, MovingAverageLength> window{};
    size_t oldest = 0;
    int sum = 0;
    // i is the current period and rem is the number of its samples still to lay out.
    int i = -1;
    int rem = 0;
    // Without periods no sample series are drawn; only the limit line is.
    for (int r = 0; r < count && n > 0; ++r) {
        // A period without samples (the limiter went off in its first minute)
        // is passed over.
        while (rem == 0 && i + 1 < n) {
            if (i >= 0) {
                const int end = periods[size_t(i)].minute + length(i);
                const int next = periods[size_t(i) + 1].minute;
                if (next > end) {
                    // Zero points cover every minute from one period's end to the next one's
                    // start, both included. A period at minute 480 with 60 samples ends at 540,
                    // and a next start at 600 adds 61 zero points.
                    for (int m = end; m <= next; ++m) {
                        g.average.push_back({m, 0});
                        g.peak.push_back({m, 0});
                    }
                } else if (next < end) {
                    g.inconsistent = true;
                }
            }
            ++i;
            // The last period takes all the samples that are left, however many there are.
            rem = i + 1 < n ? length(i) : count - r;
        }
        const Sample& s = samples[size_t(r)];
        const int minute = periods[size_t(i)].minute + r - offset(i);
        if (s.valid) {
            g.average.push_back({minute, double(s.average)});
            g.peak.push_back({minute, double(s.peak)});
        }
        --rem;
        // The window slides over every sample; an unread one adds 0, and the sum is always divided
        // by 15, so the first 14 points come out low.
        sum += s.average - window[oldest];
        window[oldest] = s.average;
        oldest = (oldest + 1) % window.size();
        if (s.valid)
            g.moving.push_back({minute, double(sum) / MovingAverageLength});
    }
    // One limit point per minute, 0 to 1440, so the limit at minute m sits at index m.
    for (int m = 0; m <= MaxSamplesPerDay; ++m)
        g.limit.push_back({m, double(LimitAt(limits, m))});
    // At least the whole day, or more when the samples run past midnight.
    g.lastMinute = MaxSamplesPerDay;
    for (const GraphPoint& p : g.average)
        g.lastMinute = std::max(g.lastMinute, p.minute);
    return g;
}

std::vector<std::vector<GraphPoint>> LineRuns(const std::vector<GraphPoint>& points,
                                              size_t maxRuns) {
    std::vector<std::vector<GraphPoint>> runs;
    int previous = 0;
    for (const GraphPoint& p : points) {
        // Zero and negative points (the gap fill) are never drawn.
        if (p.level <= 0)
            continue;
        // A new run starts at each break in the minutes until maxRuns runs exist; after that every
        // point joins the last run.
        if (runs.empty() || (p.minute != previous + 1 && runs.size() < maxRuns))
            runs.emplace_back();
        runs.back().push_back(p);
        previous = p.minute;
    }
    return runs;
}

std::vector<ExportRow> ExportRows(const DayGraph& g) {
    std::vector<ExportRow> rows;
    // DrawDay pushes average and peak points in pairs, so the same index is the same minute.
    for (size_t k = 0; k < g.average.size() && k < g.peak.size(); ++k) {
        const GraphPoint& p = g.average[k];
        if (p.level <= 0)
            continue;
        ExportRow row{p.minute, int(p.level), int(g.peak[k].level), std::nullopt};
        // Minutes past 1440, or a limit series laid out differently, leave the limit empty.
        if (p.minute >= 0 && p.minute < int(g.limit.size()) &&
            g.limit[size_t(p.minute)].minute == p.minute)
            row.limit = int(g.limit[size_t(p.minute)].level);
        rows.push_back(row);
    }
    return rows;
}

// 75 gives "1:15"; there is no wrap at midnight, so 1500 gives "25:00".
QString MinuteText(int minute) {
    return QStringLiteral("%1:%2").arg(minute / 60).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

QStringList ExportColumns(int language) {
    QStringList columns;
    // This order must match the fields ExportText writes for each row.
    for (const LanguageEntry* e :
         {&txt::log::ColumnMinute, &txt::log::ColumnTime, &txt::log::ColumnDba,
          &txt::log::ColumnPeak, &txt::log::ColumnThreshold})
        columns << SetLanguage(*e, language);
    return columns;
}

ExportHeader MakeExportHeader(const QDate& today, const QDate& day, const QLocale& locale,
                              int language) {
    return {SetLanguage(txt::log::SampleExport, language),
            SetLanguage(txt::log::StoredAt, language) + LongDateText(today, locale),
            SetLanguage(txt::log::Date, language) + TocText(day, locale), ExportColumns(language)};
}

QByteArray ExportText(const ExportHeader& header, const std::vector<ExportRow>& rows) {
    const QLatin1String crlf("\r\n");
    auto pad = [](const QString& s) { return s.leftJustified(15, QLatin1Char(' ')); };
    QString text = header.title + crlf + header.storedAt + crlf + crlf + header.date + crlf;
    // Every column but the last is padded to 15 characters, so the line has no trailing blanks.
    for (int i = 0; i < header.columns.size(); ++i)
        text += i + 1 < header.columns.size() ? pad(header.columns[i]) : header.columns[i];
    text += crlf;
    for (const ExportRow& r : rows) {
        text += pad(QString::number(r.minute)) + pad(MinuteText(r.minute)) +
                pad(QString::number(r.average)) + pad(QString::number(r.peak)) +
                (r.limit ? QString::number(*r.limit) : QString()) + crlf;
    }
    // An empty limit leaves each row ending right after the peak column.
    return text.toUtf8();
}

QByteArray CsvText(const std::vector<ExportRow>& rows) {
    // The CSV headings are fixed in English whatever the language; an empty limit leaves the last
    // field empty.
    QByteArray text("minute,time,average_dba,peak_dba,limit_dba\n");
    for (const ExportRow& r : rows) {
        text += QByteArray::number(r.minute) + ',' + MinuteText(r.minute).toLatin1() + ',' +
                QByteArray::number(r.average) + ',' + QByteArray::number(r.peak) + ',' +
                (r.limit ? QByteArray::number(*r.limit) : QByteArray()) + '\n';
    }
    return text;
}

} // namespace lmt::client
