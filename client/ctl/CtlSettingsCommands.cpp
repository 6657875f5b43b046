/*
 * Implements lmtctl's settings verbs: parsing their arguments, running show-settings and
 * diff-settings on files alone, and driving save-settings and load-settings through the core's
 * file transfers. The offline verbs turn a file into Items (id, key, value): ShowSettingsLines
 * prints them, and DiffSettingsLines pairs them by id. SettingsCommand wraps SettingsToFile or
 * SettingsFromFile. For load-settings, Prepare runs before Start so that file_ holds the checked
 * file. The transfer's Finished signal lands in Saved or Loaded, and every end passes through
 * Finish, which emits Done once. After a good load, WaitForServer keeps the command open until the
 * server has sent its queued writes or quiet_ fires.
 */
#include <ctl/CtlSettingsCommands.h>

#include <core/ClientCore.h>
#include <core/ClientSettings.h>
#include <core/DeviceInfo.h>
#include <core/SettingsFileCheck.h>
#include <core/SettingsTexts.h>

#include <Clock.h>
#include <Commands.h>
#include <Conversions.h>

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace lmt::client::ctl {

namespace {
// lmtctl speaks English: its output is for scripts.
QString InEnglish(const LanguageEntry& entry) {
    // Every label and day name passes through here, so the output stays the same whatever language
    // the program is set to.
    return SetLanguage(entry, English);
}

// The four verbs that IsSettingsVerb accepts and that ParseSettingsCommand tells apart.
const char* const kSave = "save-settings";
const char* const kLoad = "load-settings";
const char* const kShow = "show-settings";
const char* const kDiff = "diff-settings";

QString InvalidFile(const QString& path) {
    return path + QStringLiteral(": Invalid configuration file!");
}

// Reads a settings file for lmtctl; on failure `error` says why.
std::optional<SettingsFile> ReadFile(const QString& path, QString* error) {
    const SettingsFileRead read = ReadSettingsFile(path);
    if (read.status == SettingsFileRead::Status::Ok)
        return read.file;
    // An Invalid status gets the fixed message; any other failure puts the reader's own error text
    // after the path.
    if (error)
        *error = read.status == SettingsFileRead::Status::Invalid
                     ? InvalidFile(path)
                     : path + QStringLiteral(": ") + read.error;
    return std::nullopt;
}

// One value of a file as lmtctl shows it; `id` pairs the values of two files.
struct Item {
    // Items uses the same text for id and key except for the graduation and daylight-saving items,
    // whose key shows the year while the id names the record slot, so DiffSettingsLines pairs
    // record 3 of both files even when its year changed.
    QString id;
    QString key;
    QString value;
};

QString Two(int n) {
    // Pads to at least two digits: 3 becomes "03", while 12 stays "12".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString SlotText(const DayRecord& day, int slot) {
    // An attenuation of 0 reads " 0 dB"; any other value is shown negated, so 6 gives " -6 dB"
    // after the slot's time.
    const int att = day.Attenuation(slot);
    return SlotTimeText(day.Hour(slot), day.Minute(slot)) +
           (att ? QStringLiteral(" -%1 dB").arg(att) : QStringLiteral(" 0 dB"));
}

std::vector<Item> Items(const SettingsFile& f) {
    std::vector<Item> items;
    const SystemSettings s = f.Settings();
    // One item per setting field, with the English label as both id and key.
    for (SettingField field : AllSettingFields) {
        const QString key = InEnglish(LabelOf(field));
        items.push_back({key, key, SettingValueText(field, s[field])});
    }
    const auto& g = f.graduation;
    // A first byte equal to GraduationDisabled shows "disabled"; otherwise the three bytes become
    // a date, formatted in the C locale.
    items.push_back({QStringLiteral("Graduation"), QStringLiteral("Graduated until"),
                     g[0] == mem::GraduationDisabled
                         ? QStringLiteral("disabled")
                         : GraduationText(g[0], g[1], g[2], QLocale::c(), English)});
    // One item per weekday, its three time slots joined by commas.
    for (int d = 0; d < DaysPerWeek; ++d) {
        const DayRecord& day = f.week[size_t(d)];
        const QString key = InEnglish(*txt::settings::Days[d]);
        items.push_back({key, key,
                         SlotText(day, 0) + QStringLiteral(", ") + SlotText(day, 1) +
                             QStringLiteral(", ") + SlotText(day, 2)});
    }
    // A record that is not plausible gives no item, so if it is plausible only in the second file
    // the diff shows "(none) -> ..." for it.
    for (int r = 0; r < DaylightSavingRecords; ++r) {
        const FileDaylightSaving& t = f.daylightSaving[size_t(r)];
        if (!t.Plausible())
            continue; // as the limiter: a record it cannot use is no year
        // The stored year counts from 2000: a year field of 25 gives 2025 in both the key and the
        // dates.
        const int year = 2000 + t.year;
        items.push_back({QStringLiteral("Daylight saving record %1").arg(r + 1),
                         QStringLiteral("Daylight saving %1").arg(year),
                         QStringLiteral("%1-%2-%3 %4:00 to %1-%5-%6 %7:00")
                             .arg(year)
                             .arg(Two(t.startMonth), Two(t.startDay), Two(t.startHour),
                                  Two(t.endMonth), Two(t.endDay), Two(t.endHour))});
    }
    return items;
}
} // namespace

bool IsSettingsVerb(const QString& verb) {
    return verb == QLatin1String(kSave) || verb == QLatin1String(kLoad) ||
           verb == QLatin1String(kShow) || verb == QLatin1String(kDiff);
}

std::optional<Command> ParseSettingsCommand(const QStringList& words, QString* error) {
    // Any verb other than load, diff and save is parsed as show-settings, so words[0] must already
    // be one of the four verbs.
    Command c;
    const QString verb = words.value(0);
    QStringList args = words.mid(1);
    if (verb == QLatin1String(kLoad)) {
        c.kind = Command::Kind::LoadSettings;
        // Every "--activate" is removed wherever it stands before the file count is checked, so
        // "load-settings --activate a.lmt" leaves exactly one file.
        c.activate = args.removeAll(QStringLiteral("--activate")) > 0;
        if (args.size() != 1)
            return Refused(error, QStringLiteral("usage: load-settings FILE [--activate]"));
    } else if (verb == QLatin1String(kDiff)) {
        c.kind = Command::Kind::DiffSettings;
        if (args.size() != 2)
            return Refused(error, QStringLiteral("usage: diff-settings FILE1 FILE2"));
    } else {
        c.kind = verb == QLatin1String(kSave) ? Command::Kind::SaveSettings
                                              : Command::Kind::ShowSettings;
        if (args.size() != 1)
            return Refused(error, QStringLiteral("usage: %1 FILE").arg(verb));
    }
    // Checked after the count, so `diff-settings "" b.lmt` passes the count and is refused here.
    if (args.contains(QString()))
        return Refused(error, QStringLiteral("FILE must not be empty"));
    c.files = args;
    return c;
}

bool IsOffline(Command::Kind kind) {
    return kind == Command::Kind::ShowSettings || kind == Command::Kind::DiffSettings;
}

QStringList ShowSettingsLines(const SettingsFile& file) {
    QStringList lines;
    for (const Item& item : Items(file))
        lines << item.key + QStringLiteral(": ") + item.value;
    return lines;
}

QStringList DiffSettingsLines(const SettingsFile& first, const SettingsFile& second) {
    const std::vector<Item> a = Items(first), b = Items(second);
    auto find = [](const std::vector<Item>& items, const QString& id) -> const Item* {
        for (const Item& i : items)
            if (i.id == id)
                return &i;
        return nullptr;
    };
    // Every id of either file, in the first file's order, then the second's.
    std::vector<const Item*> order;
    for (const Item& i : a)
        order.push_back(&i);
    for (const Item& i : b)
        if (!find(a, i.id))
            order.push_back(&i);
    QStringList lines;
    const QString none = QStringLiteral("(none)");
    for (const Item* i : order) {
        const Item* x = find(a, i->id);
        const Item* y = find(b, i->id);
        // Equal values are left out. An id found in only one file shows "(none)" on its missing
        // side, and the key is taken from whichever side has the item.
        if (x && y && x->value == y->value)
            continue;
        // A daylight-saving record keeps its place when its year changes; its
        // dates show both years.
        lines << (x ? x->key : y->key) + QStringLiteral(": ") + (x ? x->value : none) +
                     QStringLiteral(" -> ") + (y ? y->value : none);
    }
    return lines;
}

int RunOfflineSettingsCommand(const Command& command, QStringList& output, QString& error) {
    std::vector<SettingsFile> files;
    // All files are read before anything is printed, and the first unreadable one ends the command
    // with exit code 1 and its error, so there is no partial output.
    for (const QString& path : command.files) {
        const auto file = ReadFile(path, &error);
        if (!file)
            return 1;
        files.push_back(*file);
    }
    if (command.kind == Command::Kind::ShowSettings) {
        // at(0) and at(1) rely on ParseSettingsCommand having given show one file and diff two.
        output << ShowSettingsLines(files.at(0));
    } else {
        output << DiffSettingsLines(files.at(0), files.at(1));
        // Identical files give the single line "No differences" and still exit with 0.
        if (output.isEmpty())
            output << QStringLiteral("No differences");
    }
    return 0;
}

// ---- On the limiter ------------------------------------------------------------------------

namespace {
// The record numbers as ranges: "1-5, 9".
QString Ranges(const std::vector<int>& numbers) {
    QStringList parts;
    // Runs of consecutive neighbours are merged in the order given: {1, 2, 3, 5, 9, 10} gives
    // "1-3, 5, 9-10". Unsorted input is not sorted first.
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        parts << (i == j ? QString::number(numbers[i])
                         : QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[j]));
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

// Blocks of the settings file in a few words: "system settings, time-slot
// times (Sunday, Monday), daylight-saving records 3-32, graduation date".
QString BlockList(const std::vector<MemoryBlock>& blocks) {
    namespace T = txt::settings;
    bool marker = false, settings = false, graduation = false;
    std::vector<int> times, attenuations, records;
    QStringList others;
    // Each block is classified by its area and address. The one-byte block at the marker's address
    // is tested before the settings range, and anything in no known place keeps its own name at
    // the end of the list.
    for (const MemoryBlock& b : blocks) {
        const bool external = b.area == mem::Area::External;
        if (external && b.address == mem::settings::ConfigMarker.address && b.Count() == 1)
            marker = true;
        else if (external && mem::Settings.Contains(b.address))
            settings = true;
        else if (external && mem::SlotTimes.IndexOf(b.address) >= 0)
            times.push_back(mem::SlotTimes.IndexOf(b.address));
        else if (external && mem::SlotAttenuations.IndexOf(b.address) >= 0)
            attenuations.push_back(mem::SlotAttenuations.IndexOf(b.address));
        else if (external && mem::DaylightSaving.IndexOf(b.address) >= 0)
            records.push_back(mem::DaylightSaving.IndexOf(b.address) + 1);
        else if (b.area == mem::Area::Internal && mem::GraduationDate.Contains(b.address))
            graduation = true;
        else
            others << BlockName(b, English);
    }
    // A list with one entry per weekday names only the block; a shorter list adds the day names in
    // the order the blocks came.
    auto days = [](const LanguageEntry& block, const std::vector<int>& list) {
        if (int(list.size()) == DaysPerWeek)
            return InEnglish(block);
        QStringList names;
        for (int d : list)
            names << InEnglish(*txt::settings::Days[d]);
        return InEnglish(block) + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
               QLatin1Char(')');
    };
    QStringList parts;
    if (marker)
        parts << QStringLiteral("configuration marker");
    if (settings)
        parts << InEnglish(T::SettingsBlock);
    if (!times.empty())
        parts << days(T::SlotTimesBlock, times);
    if (!attenuations.empty())
        parts << days(T::SlotAttenuationsBlock, attenuations);
    if (!records.empty())
        parts << InEnglish(T::DaylightSavingRecord) +
                     (records.size() > 1 ? QStringLiteral("s ") : QStringLiteral(" ")) +
                     Ranges(records);
    if (graduation)
        parts << InEnglish(T::GraduationBlock);
    parts << others;
    return parts.join(QStringLiteral(", "));
}

// Turns the reader's missing spans into blocks for BlockList, keeping each span's area and start
// address with empty data.
std::vector<MemoryBlock> Blocks(const std::vector<mem::Span>& spans) {
    std::vector<MemoryBlock> blocks;
    for (const mem::Span& s : spans)
        blocks.push_back({s.area, s.address, QByteArray()});
    return blocks;
}
} // namespace

SettingsCommand::SettingsCommand(ClientCore& core, Command command, QString configDir,
                                 int timeoutMs, QObject* parent)
    : QObject(parent), core_(core), command_(std::move(command)), configDir_(std::move(configDir)),
      timeoutMs_(timeoutMs), history_(core, SystemClock::Instance()), toFile_(core),
      fromFile_(core, [this](uint8_t marks, std::function<void(bool)> done) {
          // LMT9.ini is read when the load records its history entry, not when the command is
          // built, and the installer identity goes to StoreInstallerInfo along with the reader's
          // marks.
          const ClientSettings settings(QDir(configDir_).filePath(QStringLiteral("LMT9.ini")));
          history_.StoreInstallerInfo(marks, settings.Installer(), std::move(done));
      }) {
    // Every wait of the transfers is bounded by --timeout: the reads' no-data
    // watchdog (whose "Do you want to wait?" lmtctl answers No), the history's
    // load and, here, the server sending the last writes.
    history_.SetLoadTimeout(timeoutMs_);
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, [this] {
        // Everything read back as written; only what followed is in doubt.
        Finish(false,
               QStringLiteral("time-out waiting for the server to send the writes: the "
                              "settings read back as written, but the configuration-valid "
                              "marker%1 may not have reached the limiter")
                   .arg(command_.activate ? QStringLiteral(" and the activation") : QString()));
    });
    // While syncing, either signal can end the command well: all free slots back, or a status
    // saying the server is no longer busy. The done_ test drops both once Finish has run.
    connect(&core_, &ClientCore::FreeSlotsChanged, this, [this](int free, int total) {
        if (!done_ && syncing_ && free >= total)
            Finish(true);
    });
    connect(&core_, &ClientCore::ServerStatusArrived, this, [this] {
        if (!done_ && syncing_ && !core_.ServerBusy())
            Finish(true);
    });
    // Saved and Loaded are the only paths from the transfers back to this command.
    connect(&toFile_, &SettingsToFile::Finished, this, &SettingsCommand::Saved);
    connect(&fromFile_, &SettingsFromFile::Finished, this, &SettingsCommand::Loaded);
}

SettingsCommand::~SettingsCommand() = default;

bool SettingsCommand::Prepare(QString* error) {
    // Only load-settings has a file to check; the other kinds pass at once.
    if (command_.kind != Command::Kind::LoadSettings)
        return true;
    const QString path = command_.files.value(0);
    const auto file = ReadFile(path, error);
    if (!file)
        return false;
    // Refused before the server is even asked.
    if (const auto fault = CheckSettingsFile(*file)) {
        if (error)
            *error = path + QStringLiteral(": ") + SettingsFileFaultText(*file, *fault, English);
        return false;
    }
    // Kept for Start and for the Refused message in Loaded.
    file_ = *file;
    return true;
}

void SettingsCommand::Start() {
    // Every kind other than save goes to fromFile_, so load-settings needs Prepare to have filled
    // file_ first.
    if (command_.kind == Command::Kind::SaveSettings)
        toFile_.Start(timeoutMs_);
    else
        fromFile_.Start(file_, timeoutMs_);
}

QString SettingsCommand::Gone() const {
    // The socket is checked first, then the limiter; the time-out is blamed only when both are
    // still there.
    if (!core_.SocketConnected())
        return QStringLiteral("the server closed the connection");
    if (!core_.LimiterPresent())
        return QStringLiteral("the device stopped answering");
    return QStringLiteral("no answer for %1 ms").arg(timeoutMs_);
}

void SettingsCommand::Saved(BlockReader::Result result) {
    // Anything short of a complete read lists the blocks left unread, and nothing is written to
    // the file.
    if (result != BlockReader::Result::Complete) {
        Finish(false, Gone() + QStringLiteral("; not read: ") +
                          BlockList(Blocks(toFile_.Reader().Missing())) +
                          QStringLiteral("; no file was written"));
        return;
    }
    QString error;
    const QString path = command_.files.value(0);
    if (!WriteSettingsFile(path, toFile_.File(), &error)) {
        Finish(false, path + QStringLiteral(": ") + error);
        return;
    }
    output_ << QStringLiteral("Saved: ") + path;
    Finish(true);
}

QString SettingsCommand::LoadState() const {
    const std::vector<MemoryBlock> confirmed = fromFile_.Confirmed();
    const std::vector<MemoryBlock> unconfirmed = fromFile_.Unconfirmed();
    // Whether the one-byte marker write was read back decides between "stays marked invalid" and
    // "may be marked invalid".
    const bool markerKept =
        std::any_of(confirmed.begin(), confirmed.end(), [](const MemoryBlock& b) {
            return b.address == mem::settings::ConfigMarker.address && b.Count() == 1;
        });
    QString text;
    // With no confirmed writes, the unconfirmed ones are not listed.
    if (confirmed.empty())
        text = QStringLiteral("no write was read back");
    else
        text = QStringLiteral("read back as written: ") + BlockList(confirmed);
    if (!confirmed.empty() && !unconfirmed.empty())
        text += QStringLiteral("; not confirmed: ") + BlockList(unconfirmed);
    return text + (markerKept ? QStringLiteral("; the configuration stays marked invalid")
                              : QStringLiteral("; the configuration may be marked invalid"));
}

void SettingsCommand::Loaded(SettingsFromFile::Outcome outcome) {
    switch (outcome) {
    case SettingsFromFile::Outcome::Loaded:
        break;
    case SettingsFromFile::Outcome::Mismatch:
        // Differing() names the block the limiter did not store as written.
        Finish(false, QStringLiteral("the device did not store %1; the configuration stays "
                                     "marked invalid")
                          .arg(BlockName(*fromFile_.Differing(), English)));
        return;
    case SettingsFromFile::Outcome::NotRecorded:
        Finish(false, QStringLiteral("the upload history could not be read (no answer for %1 ms), "
                                     "so the change is not recorded; ")
                              .arg(timeoutMs_) +
                          LoadState());
        return;
    case SettingsFromFile::Outcome::Aborted:
    case SettingsFromFile::Outcome::Lost:
        Finish(false, Gone() + QStringLiteral(" before the settings were checked; ") + LoadState());
        return;
    // Uses file_ from Prepare together with the fault the transfer reports.
    case SettingsFromFile::Outcome::Refused:
        // Prepare refuses such a file before connecting.
        Finish(false, command_.files.value(0) + QStringLiteral(": ") +
                          SettingsFileFaultText(file_, *fromFile_.Fault(), English));
        return;
    }
    output_ << QStringLiteral("Loaded: ") + command_.files.value(0);
    output_ << QStringLiteral("Upload history: recorded");
    if (command_.activate) {
        // Only queued here; WaitForServer waits until the ReInit has been sent along with the
        // marker.
        core_.QueueCommand(Cmd::ReInit);
        output_ << QStringLiteral("Activated");
    } else {
        output_ << QStringLiteral("Not activated (--activate makes the limiter take them over)");
    }
    WaitForServer();
}

void SettingsCommand::WaitForServer() {
    // The marker and the re-init must have left the server before we go.
    syncing_ = true;
    // The timer starts before the status request, so the timeout covers the server's answer too.
    // The answer arrives through the constructor's ServerStatusArrived and FreeSlotsChanged
    // handlers.
    quiet_.start(timeoutMs_);
    core_.RequestServerStatus();
}

void SettingsCommand::Finish(bool ok, const QString& error) {
    // The first end wins: a late timer, slot or status signal after Done is ignored, so Done is
    // emitted at most once.
    if (done_)
        return;
    done_ = true;
    syncing_ = false;
    quiet_.stop();
    Q_EMIT Done(ok, output_, error);
}

} // namespace lmt::client::ctl
