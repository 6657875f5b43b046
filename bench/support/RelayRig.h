#pragma once
// The relay the whole-program benchmarks measure: lmtsim lmt9 on a
// pseudo-terminal and lmtserver --headless on it, in a throw-away
// configuration folder, listening on a free local port.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace lmt::bench {

// A TCP port nothing listens on right now.
quint16 FreePort();

class RelayRig {
public:
    RelayRig() = default;
    RelayRig(const RelayRig&) = delete;
    RelayRig& operator=(const RelayRig&) = delete;
    // Ends the server first, then the simulator.
    ~RelayRig();

    // Starts both programs from `bin`; `simArgs` follow "lmt9". False with
    // the reason printed on standard error when one of them does not start.
    bool Start(const QDir& bin, const QStringList& simArgs = {"--baud", "38400"});

    QString ConfigDir() const { return dir_.path(); }
    QString FilePath(const QString& name) const { return dir_.filePath(name); }
    quint16 NetPort() const { return port_; }
    QProcess& Simulator() { return sim_; }
    QProcess& Server() { return server_; }

private:
    QTemporaryDir dir_;
    QProcess sim_;
    QProcess server_;
    quint16 port_ = 0;
};

} // namespace lmt::bench
