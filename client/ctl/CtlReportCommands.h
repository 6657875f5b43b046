#pragma once

#include <ctl/CtlCommand.h>

#include <core/LogLoader.h>
#include <core/ReportLoader.h>

#include <QObject>
#include <QStringList>
#include <QTimeZone>
#include <QTimer>

#include <optional>

namespace lmt {
class Clock;
}

namespace lmt::client {
class ClientCore;
}

namespace lmt::client::ctl {

// report FROM TO: the words and their parsing (the options --out, --pdf,
// --csv and --name come from the command line).
bool IsReportVerb(const QString& verb);
std::optional<Command> ParseReportCommand(const QStringList& words, QString* error);

// The evidence report, once the limiter answers: the table of contents once,
// the range checked against the logged days, the limiter's details and each
// day once, then the files through the writer the window uses. Progress goes
// out as lines; Done comes once, with the exit code: 0 written, 1 failed, 2 a
// date that is not a logged day.
class ReportCommand : public QObject {
    Q_OBJECT
public:
    ReportCommand(ClientCore& core, const Command& command, int timeoutMs, const Clock& clock,
                  QObject* parent = nullptr);

    void Start();
    // The zone the log's clock times are in (the computer's, unless told).
    void SetTimeZone(const QTimeZone& zone) { zone_ = zone; }

Q_SIGNALS:
    void Progress(const QString& line);
    void Done(int exitCode, const QStringList& output, const QString& error);

private:
    void OnToc(LogLoader::What what, BlockReader::Result result);
    void OnRead(BlockReader::Result result);
    void Finish(int code, const QString& error = {});

    ClientCore& core_;
    Command command_;
    const Clock& clock_;
    QTimeZone zone_;
    LogLoader toc_;
    ReportLoader loader_;
    QTimer timeout_;
    QStringList output_;
    int lastDay_ = -1;
    bool finished_ = false;
};

} // namespace lmt::client::ctl
