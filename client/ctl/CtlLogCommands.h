#pragma once

#include <ctl/CtlCommand.h>

#include <core/LogLoader.h>

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace lmt {
class Clock;
}

namespace lmt::client {
class ClientCore;
}

namespace lmt::client::ctl {

// days, events DATE, samples DATE [--csv]: the words and their parsing.
bool IsLogVerb(const QString& verb);
std::optional<Command> ParseLogCommand(const QStringList& words, QString* error);

// One of the commands above, run once the limiter answers, on the loader and
// the functions the event log and the graph windows use: the table of
// contents, then the day's events, then its samples and limits. Done comes
// once, after Start() has returned.
class LogCommand : public QObject {
    Q_OBJECT
public:
    LogCommand(ClientCore& core, const Command& command, int timeoutMs, const Clock& clock,
               QObject* parent = nullptr);

    void Start();

Q_SIGNALS:
    void Done(bool ok, const QStringList& output, const QString& error);

private:
    void OnLoaded(LogLoader::What what, BlockReader::Result result);
    void Finish(bool ok, const QString& error = {});

    ClientCore& core_;
    Command command_;
    const Clock& clock_;
    LogLoader loader_;
    QTimer timeout_;
    TocEntry day_;
    std::vector<ActivePeriod> periods_;
    QStringList output_;
    bool finished_ = false;
};

} // namespace lmt::client::ctl
