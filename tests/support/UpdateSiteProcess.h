#pragma once

#include <support/Process.h>

#include <QUrl>

namespace lmt::test {

// `lmtsim updates` on a free port of 127.0.0.1; every request it logs can be
// waited for.
class UpdateSiteProcess : public ChildProcess {
public:
    // args after "lmtsim updates", e.g. {"--client", "--fwv", "2.1.9"}
    bool Start(const QStringList& args, int timeoutMs = 5000) {
        if (!ChildProcess::Start(ProgramPath(QStringLiteral("lmtsim")),
                                 QStringList{QStringLiteral("updates"), QStringLiteral("--port"),
                                             QStringLiteral("0")} +
                                     args,
                                 timeoutMs))
            return false;
        const QString line = WaitForLine(QStringLiteral("LISTENING "), timeoutMs);
        port_ = quint16(line.section(u' ', 1, 1).toUInt());
        return port_ != 0;
    }
    quint16 Port() const { return port_; }
    QString BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

private:
    quint16 port_ = 0;
};

} // namespace lmt::test
