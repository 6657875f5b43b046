#pragma once
// The whole chain on 127.0.0.1: lmtsim lmt9 on a pseudo-terminal, lmtserver
// --headless on it in a throw-away configuration folder, and lmtctl runs
// against the server with that folder.

#include <support/Process.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lmt::test {

class RelayChain {
public:
    // Empty when every named program is built, else the first one missing.
    static QString MissingProgram(const QStringList& programs);

    // lmtsim lmt9 with `args` (after "lmt9"); false when it did not start.
    bool StartSimulator(const QStringList& args = {"--baud", "0"});
    // lmtserver on the simulator's terminal, until it logs `readyLine`; an
    // empty string when it did, else what it wrote last.
    QString StartServer(const QString& readyLine = QStringLiteral("Receive Alive"));

    struct CtlResult {
        int exitCode = -1;
        QStringList out;
        QString err;
        qint64 ms = 0;
    };
    // One lmtctl run with the chain's configuration folder, at the chain's
    // server or at `atPort`; every wait ends after 20 s.
    CtlResult Ctl(const QStringList& command, quint16 atPort = 0);

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    SimProcess sim;
    ChildProcess server;
    quint16 port = 0;
};

// A test on the started chain (the simulator with SimulatorArgs(), the server
// linked to it); skipped when one of the three programs is not built.
struct RelayChainTest : ::testing::Test, RelayChain {
    virtual QStringList SimulatorArgs() const { return {"--baud", "0"}; }
    void SetUp() override {
        const QString missing = MissingProgram({"lmtserver", "lmtsim", "lmtctl"});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " not built";
        ASSERT_TRUE(StartSimulator(SimulatorArgs()));
        const QString failed = StartServer();
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
};

} // namespace lmt::test
