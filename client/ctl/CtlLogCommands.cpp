/*
 * Parses the days, events and samples verbs into a Command and runs one of them against the
 * limiter's log. LogCommand drives a single LogLoader through up to three loads in a fixed order:
 * the table of contents, then the chosen day's events, then that day's samples. Each load's
 * Finished signal lands in OnLoaded, which either prints and finishes or starts the next load. One
 * single-shot timer guards the whole run and is restarted by each arriving block and each
 * completed load, so it measures silence rather than total time. Finish runs once, stops the timer
 * and loader, and emits Done with the gathered lines.
 */
#include <ctl/CtlLogCommands.h>

#include <core/ClientCore.h>

#include <Clock.h>

#include <QLocale>

#include <algorithm>

namespace lmt::client::ctl {

namespace {

// lmtctl's output is for scripts: English names, ISO dates.
QLocale English() {
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

// Splits text into output lines. A trailing newline leaves no empty last line, and a CRLF line
// loses its carriage return, so "a\r\nb\r\n" gives "a" and "b".
QStringList Lines(const QByteArray& text) {
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

} // namespace

bool IsLogVerb(const QString& verb) {
    return verb == QLatin1String("days") || verb == QLatin1String("events") ||
           verb == QLatin1String("samples");
}

// A word that is not a log verb gives nullopt without calling fail, so error is left as it was.
// days takes the verb alone; events and samples take exactly one date word.
std::optional<Command> ParseLogCommand(const QStringList& words, QString* error) {
    const QString verb = words.value(0);
    auto fail = [error](const QString& why) { return Refused(error, why); };
    if (!IsLogVerb(verb))
        return std::nullopt;
    Command c;
    if (verb == QLatin1String("days")) {
        if (words.size() != 1)
            return fail(QStringLiteral("days takes no arguments"));
        c.kind = Command::Kind::Days;
        return c;
    }
    if (words.size() != 2)
        return fail(verb + QStringLiteral(" takes one date: YYYY-MM-DD"));
    // Any verb other than events here is samples, since IsLogVerb admits three verbs and days has
    // already returned.
    c.kind = verb == QLatin1String("events") ? Command::Kind::Events : Command::Kind::Samples;
    // Text that does not match the format gives an invalid date, which the check below refuses.
    c.date = QDate::fromString(words[1], QStringLiteral("yyyy-MM-dd"));
    if (!c.date.isValid())
        return fail(QStringLiteral("DATE must be a date as YYYY-MM-DD, not '%1'").arg(words[1]));
    return c;
}

LogCommand::LogCommand(ClientCore& core, const Command& command, int timeoutMs, const Clock& clock,
                       QObject* parent)
    : QObject(parent), core_(core), command_(command), clock_(clock),
      loader_(core, ReadingData::Other) {
    // Single-shot, and restarted on every sign of life, so it fires only after timeoutMs pass with
    // no answer.
    timeout_.setSingleShot(true);
    timeout_.setInterval(timeoutMs);
    connect(&timeout_, &QTimer::timeout, this,
            [this] { Finish(false, QStringLiteral("time-out waiting for the limiter's log")); });
    // Every answer shows the limiter is still there.
    connect(&loader_.Reader(), &BlockReader::BlockArrived, this, [this] { timeout_.start(); });
    // OnLoaded is the only handler for finished loads; it picks the next step from which load
    // ended.
    connect(&loader_, &LogLoader::Finished, this, &LogCommand::OnLoaded);
}

// The timer starts before the first request. The same interval goes to the loader for its reads'
// watchdog, so both give up after about the same silence.
void LogCommand::Start() {
    timeout_.start();
    loader_.LoadToc(timeout_.interval());
}

void LogCommand::OnLoaded(LogLoader::What what, BlockReader::Result result) {
    // A load can still end after Finish has run, for example after the timer fired, and is then
    // ignored.
    if (finished_)
        return;
    // Any result other than Complete ends the command. Only Aborted is reported as a time-out;
    // every other result is reported as the limiter having gone away.
    if (result != BlockReader::Result::Complete) {
        // Aborted: the reads' watchdog, which runs for the time-out, got its No.
        Finish(false, result == BlockReader::Result::Aborted
                          ? QStringLiteral("time-out waiting for the limiter's log")
                          : QStringLiteral("the limiter went away while its log was read"));
        return;
    }
    // A completed load is also a sign of life, so the silence timer restarts before the next
    // request.
    timeout_.start();
    switch (what) {
    case LogLoader::What::Toc: {
        const auto& toc = loader_.Toc();
        // days prints one line per TOC entry and needs no further reads. An entry with 12 events
        // and 300 samples prints "DATE 12 events 300 samples".
        if (command_.kind == Command::Kind::Days) {
            for (const TocEntry& e : toc)
                output_ << QStringLiteral("%1 %2 events %3 samples")
                               .arg(IsoDate(e.date))
                               .arg(e.eventCount)
                               .arg(e.sampleCount);
            Finish(true);
            return;
        }
        // Only the first entry with the asked date is used.
        const auto it = std::find_if(toc.begin(), toc.end(),
                                     [this](const TocEntry& e) { return e.date == command_.date; });
        if (it == toc.end()) {
            Finish(false, QStringLiteral("no log of %1").arg(IsoDate(command_.date)));
            return;
        }
        // The entry is kept because both the events and the samples loads take it.
        day_ = *it;
        loader_.LoadEvents(day_, timeout_.interval());
        return;
    }
    case LogLoader::What::Events: {
        // The event list is built for both verbs. events prints its lines; samples needs only its
        // active periods, which are used to draw the day.
        const EventList list = BuildEventList(loader_.Events(), core_.ServiceMode(), 0);
        if (command_.kind == Command::Kind::Events) {
            for (const EventLine& line : list.lines)
                output_ << line.text;
            Finish(true);
            return;
        }
        periods_ = list.periods;
        loader_.LoadSamples(day_, periods_, timeout_.interval());
        return;
    }
    case LogLoader::What::Samples: {
        // The samples, the periods from the event step and the limits make the day's graph. Its
        // rows are written either as CSV or as text whose header names today's date and the logged
        // day in English, and Lines turns the result into output lines.
        const DayGraph graph = DrawDay(loader_.Samples().Samples(), periods_, loader_.Limits());
        const auto rows = ExportRows(graph);
        output_ << Lines(
            command_.csv
                ? CsvText(rows)
                : ExportText(MakeExportHeader(clock_.Now().date(), day_.date, English(), 0), rows));
        Finish(true);
        return;
    }
    // Nothing ends no step: the command keeps waiting, and the timer still runs.
    case LogLoader::What::Nothing:
        return;
    }
}

// The first call wins, whether it comes from the timer, a failed load or finished output. Later
// calls return before touching the timer, the loader or Done.
void LogCommand::Finish(bool ok, const QString& error) {
    if (finished_)
        return;
    finished_ = true;
    timeout_.stop();
    loader_.Stop();
    Q_EMIT Done(ok, output_, error);
}

} // namespace lmt::client::ctl
