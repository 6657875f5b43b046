// The server's TCP line handler on arbitrary lines. The input is cut into
// lines at LF; a few short lines stand for what a fuzzer cannot guess: "@A"
// the right answer to the current challenge, "@M" the master word, "@W" a
// wrong one, "@P"/"@R" password lines with a right and a guessed password.
// Whatever comes, neither the master word nor a guess at it or at a
// password reaches a monitor line.
#include <core/ClientSession.h>

#include "Cipher.h"
#include <core/PasswordStore.h>

#include <QStringList>

#include <cstdlib>

namespace {

using namespace lmt::server;

const QString kMaster = QStringLiteral("Lm9#Relay!7");
const QString kWrongMaster = QStringLiteral("Lm9#Relay!8");
const QByteArray kGuess = "secret-guess";

void Check(bool condition) {
    if (!condition)
        std::abort();
}

struct Context : SessionContext {
    PasswordStore store;
    int freeSlots = 50;
    bool beforeLogin = true; // a wrong master word counts as a guess only then
    QString StatusLine() const override { return QStringLiteral("Not connected to the LMT9"); }
    int ClientCount() const override { return 1; }
    const PasswordStore& Passwords() const override { return store; }
    QString MasterWord() const override { return kMaster; }
    bool ServiceMode() const override { return false; }
    int FindFreeTXMessageSlot(Origin) override { return freeSlots-- > 0 ? 1 : NoSlot; }
    void CommitTxSlot(int, const lmt::LimiterMessage& m, Origin, ClientId) override {
        Check(m.Length >= 1 && m.Length <= 16 && lmt::CheckCRC(m));
    }
    void NetworkMonitor(int, const QString& text) override {
        Check(!text.contains(kMaster) && !text.contains(QString::fromLatin1(kGuess)));
        // Whatever came in, a monitor line is short printable ASCII.
        Check(text.size() <= 256 + 32);
        for (QChar c : text)
            Check(c.unicode() >= 0x20 && c.unicode() < 0x7F);
        Check(!beforeLogin || !text.contains(kWrongMaster));
    }
    qint64 GuessDelayMs(const QString&) override { return 0; }
    void GuessFailed(const QString&) override {}
    bool ClientPlaceFree(ClientId) const override { return true; }
};

Context& Shared() {
    static Context context = [] {
        Context c;
        c.store.LoadBytes(
            lmt::EncodePassword(PasswordStore::Header, lmt::PasswordStoreBlock).toLatin1() +
            lmt::EncodePassword("Rreader", lmt::PasswordStoreBlock).toLatin1());
        return c;
    }();
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Context& context = Shared();
    context.freeSlots = 50;
    unsigned seed = 1;
    ClientSession session(
        1, size > 0 && data[0] & 1 ? QStringLiteral("127.0.0.1") : QStringLiteral("10.0.0.7"),
        context, [](const QString& line) { Check(!line.contains(QLatin1Char('\n'))); },
        [&seed](int bound) {
            seed = seed * 1103515245u + 12345u;
            return int(seed % unsigned(bound));
        });
    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    for (const QByteArray& raw : lines) {
        QString line = QString::fromLatin1(raw.left(1024));
        if (line == QLatin1String("@A"))
            line = lmt::Calculatepass(session.Challenge());
        else if (line == QLatin1String("@M"))
            line = kMaster;
        else if (line == QLatin1String("@W"))
            line = kWrongMaster;
        else if (line == QLatin1String("@P"))
            line = QStringLiteral("LMT PASSWORD: ") +
                   lmt::EncodePassword("reader", lmt::PasswordLineBlock);
        else if (line == QLatin1String("@R"))
            line = QStringLiteral("LMT PASSWORD: ") +
                   lmt::EncodePassword(kGuess, lmt::PasswordLineBlock);
        context.beforeLogin = !session.LoggedIn();
        const ClientSession::Result result = session.HandleLine(line);
        Check(session.Attempts() >= 0 && session.PasswordAttempts() >= 0);
        Check(!session.WriteRight() || session.ReadRight());
        if (result == ClientSession::Result::Closed)
            break;
    }
    return 0;
}
