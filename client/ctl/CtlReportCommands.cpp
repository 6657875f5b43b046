/*
 * Parses the report verb and runs an evidence report against the limiter's log. ReportCommand uses
 * two loaders in sequence. First a LogLoader reads the table of contents, and OnToc checks both
 * ends of the range against it. Then a ReportLoader reads the range, and its Finished lands in
 * OnRead, which builds the report and writes the files. One single-shot timer measures silence:
 * table blocks and report-loader answers restart it. Finish runs once and emits Done with an exit
 * code of 0, 1 or 2 and the paths of the written files.
 */
#include <ctl/CtlReportCommands.h>

#include <report/ReportFiles.h>

#include <core/ClientCore.h>

#include <Clock.h>

#include <QDir>

#include <algorithm>

namespace lmt::client::ctl {

bool IsReportVerb(const QString& verb) {
    return verb == QLatin1String("report");
}

// words holds only the verb and the two dates, because the options arrive separately; any other
// count is a usage error.
std::optional<Command> ParseReportCommand(const QStringList& words, QString* error) {
    auto fail = [error](const QString& why) { return Refused(error, why); };
    if (words.size() != 3)
        return fail(
            QStringLiteral("usage: report FROM TO --out DIR [--pdf] [--csv] [--name NAME]"));
    Command c;
    c.kind = Command::Kind::Report;
    c.date = QDate::fromString(words[1], QStringLiteral("yyyy-MM-dd"));
    c.lastDate = QDate::fromString(words[2], QStringLiteral("yyyy-MM-dd"));
    // Checking each word again, rather than c.date and c.lastDate, lets the message quote the word
    // that failed, FROM before TO.
    for (int i : {1, 2})
        if (!QDate::fromString(words[i], QStringLiteral("yyyy-MM-dd")).isValid())
            return fail(
                QStringLiteral("FROM and TO must be dates as YYYY-MM-DD, not '%1'").arg(words[i]));
    // The parsed dates are compared, so FROM equal to TO passes and gives a one-day report.
    if (c.date > c.lastDate)
        return fail(QStringLiteral("FROM (%1) lies after TO (%2)").arg(words[1], words[2]));
    c.reportPdf = c.reportCsv = true;
    return c;
}

ReportCommand::ReportCommand(ClientCore& core, const Command& command, int timeoutMs,
                             const Clock& clock, QObject* parent)
    : QObject(parent), core_(core), command_(command), clock_(clock),
      zone_(QTimeZone::systemTimeZone()), toc_(core, ReadingData::Other),
      loader_(core, ReadingData::Other) {
    timeout_.setSingleShot(true);
    timeout_.setInterval(timeoutMs);
    // A time-out ends the report with exit code 1, the same as a lost limiter.
    connect(&timeout_, &QTimer::timeout, this,
            [this] { Finish(1, QStringLiteral("time-out waiting for the limiter's log")); });
    // Every answer shows the limiter is still there.
    connect(&toc_.Reader(), &BlockReader::BlockArrived, this, [this] { timeout_.start(); });
    connect(&loader_, &ReportLoader::Answered, this, [this] { timeout_.start(); });
    connect(&toc_, &LogLoader::Finished, this, &ReportCommand::OnToc);
    connect(&loader_, &ReportLoader::Finished, this, &ReportCommand::OnRead);
    // Repeated progress for the same day prints nothing. lastDay_ starts at -1, so the first
    // report prints even when it is day 0, the details read before any day. A report for day 3 of
    // 5 that comes twice prints "reading day 3 of 5" once.
    connect(&loader_, &ReportLoader::Progress, this, [this](int day, int days, int) {
        if (day == lastDay_)
            return;
        lastDay_ = day;
        Q_EMIT Progress(day == 0 ? QStringLiteral("reading the limiter's details")
                                 : QStringLiteral("reading day %1 of %2").arg(day).arg(days));
    });
}

void ReportCommand::Start() {
    // The folder first: nothing is read for a report that cannot be written.
    if (!QDir().mkpath(command_.outDir)) {
        // Failing through a zero-delay timer means Done never arrives while Start() is still
        // running.
        QTimer::singleShot(0, this, [this] {
            Finish(1, QStringLiteral("cannot make the folder %1").arg(command_.outDir));
        });
        return;
    }
    // The timer starts only once the folder exists, because nothing is read before that point.
    timeout_.start();
    Q_EMIT Progress(QStringLiteral("reading the table of contents"));
    toc_.LoadToc();
}

void ReportCommand::OnToc(LogLoader::What what, BlockReader::Result result) {
    // Only the TOC load matters from this loader; other What values are ignored.
    if (finished_ || what != LogLoader::What::Toc)
        return;
    // Any result short of Complete ends the command with exit code 1.
    if (result != BlockReader::Result::Complete) {
        Finish(1, QStringLiteral("the limiter went away while its log was read"));
        return;
    }
    const auto& toc = toc_.Toc();
    auto logged = [&](const QDate& d) {
        return std::any_of(toc.begin(), toc.end(), [&](const TocEntry& e) { return e.date == d; });
    };
    // Only the two ends must be logged days; days between them need not be. The first missing end
    // refuses with exit code 2 and lists each logged day once, in TOC order, or "none" for an
    // empty table.
    for (const QDate& d : {command_.date, command_.lastDate}) {
        if (logged(d))
            continue;
        QStringList days;
        for (const TocEntry& e : toc)
            if (!days.contains(IsoDate(e.date)))
                days << IsoDate(e.date);
        Finish(2, QStringLiteral("%1 is not a logged day; the logged days are: %2")
                      .arg(IsoDate(d), days.isEmpty() ? QStringLiteral("none") : days.join(' ')));
        return;
    }
    timeout_.start();
    // TocRange picks the entries for the range; the loader also gets both ends.
    loader_.Start(TocRange(toc, command_.date, command_.lastDate), command_.date,
                  command_.lastDate);
}

void ReportCommand::OnRead(BlockReader::Result result) {
    if (finished_)
        return;
    if (result != BlockReader::Result::Complete) {
        Finish(1, QStringLiteral("the limiter went away while its log was read; nothing written"));
        return;
    }
    // Reading is over, so the timer stops; building and writing the files are not timed.
    timeout_.stop();
    Q_EMIT Progress(QStringLiteral("writing the files"));
    ReportInput input = loader_.Input();
    // The export time comes from the Clock passed in, not from the system time directly.
    input.exportedAt = clock_.Now();
    // zone_ is the computer's zone unless SetTimeZone replaced it before this point.
    const Report report = BuildReport(input, zone_, 0);
    ReportFileChoice choice;
    choice.pdf = command_.reportPdf;
    choice.csv = command_.reportCsv;
    choice.name = command_.reportName;
    const ReportFilesResult written = WriteReportFiles(
        report, command_.outDir, choice, QLocale(QLocale::English, QLocale::UnitedKingdom));
    if (!written.ok) {
        Finish(1, QStringLiteral("cannot write the report: ") + written.error);
        return;
    }
    // Each written file name is reported as a full path under outDir.
    const QDir dir(command_.outDir);
    for (const QString& name : written.files)
        output_ << dir.filePath(name);
    Finish(0);
}

// The first call wins. It stops the timer and both loaders, then emits Done once.
void ReportCommand::Finish(int code, const QString& error) {
    if (finished_)
        return;
    finished_ = true;
    timeout_.stop();
    toc_.Stop();
    loader_.Stop();
    Q_EMIT Done(code, output_, error);
}

} // namespace lmt::client::ctl
