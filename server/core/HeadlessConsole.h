#pragma once

#include "MonitorHub.h"

#include <QObject>
#include <QSocketNotifier>

#include <cstdio>

namespace lmt::server {

// The monitors of lmtserver --headless: every line whose level is at most
// the chosen level goes to standard output as "LEVEL TEXT", translated as
// the monitor windows translate it.
class HeadlessConsole : public QObject {
    Q_OBJECT
public:
    HeadlessConsole(MonitorHub& monitors, int level, FILE* out = stdout, QObject* parent = nullptr);

private:
    void OnLine(MonitorKind kind, int level, const QString& raw);

    MonitorHub& monitors_;
    int level_;
    FILE* out_;
};

// SIGINT and SIGTERM as a Qt signal, delivered on the event loop.
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;
    bool Installed() const { return notifier_ != nullptr; }

Q_SIGNALS:
    void Requested();

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace lmt::server
