/*
 * Runs one client's line protocol as a state machine: HandleLine sends each line to BeforeLogin
 * until loggedIn_ is set, then to AfterLogin. Before login, LOGIN issues a 32-letter challenge
 * whose Calculatepass result is the expected answer. That answer, or the master word, logs the
 * session in: local and master logins get full rights at once, others must still send a password
 * line. After login, PasswordLine sets rights from the PasswordStore, and FrameLine decodes frame
 * lines, filters them by rights and audit, and commits them to a transmit slot. Every outside
 * effect goes through the SessionContext or the Send callback, and every monitor line is scrubbed
 * by Monitor.
 */
#include "ClientSession.h"

#include "Cipher.h"
#include "Commands.h"
#include "FrameLineCodec.h"
#include <core/LogText.h>
#include <core/PasswordStore.h>

#include <QRandomGenerator>

#include <algorithm>

namespace lmt::server {

namespace {
// A peer with exactly this dotted address gets full rights from the handshake answer alone,
// without a password line.
const QString kLocal = QStringLiteral("127.0.0.1");
// Sent when either attempt counter reaches zero, just before the session closes.
const QString kGoodbye = QStringLiteral("You didn't login. Goodbye....");
// Ends with CR LF like the refusal the listener sends instead of the greeting.
const QString kServerFull = QStringLiteral("Maximum number of allowed clients is connected\r");
constexpr int kPasswordPrefix = 14; // "LMT PASSWORD: "
// Caps how much of the password line after the prefix reaches ExtractData; longer input is cut,
// not refused.
constexpr int kMaxCipherText = 554;
// Room for the longest frame line (39 tokens) with the service mode's prefix.
constexpr qsizetype kMaxMonitorText = 256;
} // namespace

ClientSession::ClientSession(ClientId id, QString peer, SessionContext& context, Send send,
                             RandomBelow random)
    : id_(id), peer_(std::move(peer)), context_(context), send_(std::move(send)),
      random_(std::move(random)) {
    // An empty RandomBelow falls back to the global generator; a supplied function decides every
    // challenge letter instead.
    if (!random_)
        random_ = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
}

// These are refused in FrameLine whatever rights the session holds.
bool ClientSession::IsLoginCommand(uint8_t command) {
    return command == Cmd::Login || command == Cmd::Login2 || command == Cmd::Login3;
}

// An allow-list, not the write commands refused: a command byte nobody
// listed (82, 8F, 97, A0, F0, a device's answer like 89) must not reach the
// limiter from a client that was only granted the right to read.
bool ClientSession::IsReadOnlyCommand(uint8_t command) {
    switch (command) {
    case Cmd::RequestFirmware:
    case Cmd::RequestStatus:
    case Cmd::Read:
    case Cmd::Alive:
    case Cmd::DisplayReadFirmware:
    case Cmd::DisplayGetStatus:
    case Cmd::DisplayRead:
        return true;
    default:
        return false;
    }
}

// Every line of a session passes here, and with it everything a client typed:
// the master word never reaches a monitor or syslog, and neither do control
// bytes (a CR and a made-up "ReadWrite client login" on a terminal) nor a
// line of any length.
void ClientSession::Monitor(int level, const QString& text) {
    // The master word is masked before PrintableLogText shortens the text, so a master word lying
    // across the cut is still hidden; the guard keeps an unset master word from masking anything.
    QString safe = text;
    const QString master = context_.MasterWord();
    if (!master.isEmpty())
        safe.replace(master, QStringLiteral("***"));
    context_.NetworkMonitor(level, PrintableLogText(safe, kMaxMonitorText));
}

QString ClientSession::PeerLabel() const {
    return peerPort_ ? peer_ + QLatin1Char(':') + QString::number(peerPort_) : peer_;
}

QString ClientSession::RightsName() const {
    // Every granted level includes the read right, so its absence means no rights; master is
    // reported before read-write.
    if (!loggedIn_ || !readRight_)
        return {};
    if (master_)
        return QStringLiteral("master");
    return writeRight_ ? QStringLiteral("read-write") : QStringLiteral("read-only");
}

void ClientSession::Audit(const QString& event, const QJsonObject& details) {
    // Rights and slot are read at call time, so refusals that clear them first are logged without
    // rights.
    audited_ = true;
    context_.AuditEvent(event, PeerLabel(), RightsName(), slot_, details);
}

namespace {
QJsonObject Reason(const char* text) {
    return {{QStringLiteral("reason"), QLatin1String(text)}};
}

// The answer to a challenge: 32 ASCII letters.
bool IsAnswerShaped(const QString& text) {
    if (text.size() != 32)
        return false;
    // Only ASCII letters pass; digits, spaces or accented letters make the line not answer-shaped.
    for (QChar c : text)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}
} // namespace

// A line before the login may be a mistyped or guessed master word: the
// monitor (and with it syslog) gets it only when it cannot be one.
QString ClientSession::PreLoginText(const QString& line) const {
    // When the master word is itself 32 letters, every non-empty line is hidden, e.g. a
    // 10-character line becomes "(10 characters not shown)".
    if (line.isEmpty() || (IsAnswerShaped(line) && !IsAnswerShaped(context_.MasterWord())))
        return line;
    return QStringLiteral("(%1 characters not shown)").arg(line.size());
}

// Rights come with a client place: without a free one the session is refused
// as a fourth client is at the door.
bool ClientSession::PlaceFree(bool holdsOne) {
    // holdsOne lets a session that already holds a place keep it; on refusal the rights are
    // cleared before Audit, and the caller must return Closed.
    if (holdsOne || context_.ClientPlaceFree(id_))
        return true;
    readRight_ = writeRight_ = master_ = false;
    slot_.clear();
    Audit(QStringLiteral("login_refused"), Reason("all client places are taken"));
    send_(kServerFull);
    Monitor(0, QStringLiteral("! ") + peer_ +
                   QStringLiteral(": all client places are taken; connection closed"));
    return false;
}

bool ClientSession::MustWait() {
    // The delay is stored so HoldMs() reports it alongside Result::Hold; nothing else changes, so
    // the same line can be handed in again.
    holdMs_ = context_.GuessDelayMs(peer_);
    return holdMs_ > 0;
}

ClientSession::Result ClientSession::HandleLine(const QString& line) {
    return loggedIn_ ? AfterLogin(line) : BeforeLogin(line);
}

ClientSession::Result ClientSession::BeforeLogin(const QString& line) {
    // BYE ends the session before login without costing an attempt.
    if (line == QLatin1String("BYE")) {
        send_(QStringLiteral("See you later...."));
        return Result::Closed;
    }
    if (line == QLatin1String("LOGIN")) {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        challenge_.clear();
        // random_(52) picks an index from 0 to 51, so only the letters are drawn; a second LOGIN
        // replaces both challenge and expected answer.
        for (int i = 0; i < 32; ++i)
            challenge_ += QLatin1Char(letters[random_(52)]);
        expected_ = Calculatepass(challenge_);
        send_(QStringLiteral("Login parameters: ") + challenge_);
        paramsSent_ = true;
        Monitor(1, QStringLiteral("Send login parameters to ") + peer_);
        return Result::Done;
    }
    // Without a pending challenge every line falls through to "You must login first!" and costs an
    // attempt.
    if (paramsSent_) {
        const QString master = context_.MasterWord();
        const bool answer = !expected_.isEmpty() && line == expected_;
        // The right answer is no secret; anything else may be a guess at the master word.
        if (!answer && !line.isEmpty() && MustWait())
            return Result::Hold;
        // The answer is tested first, so a master word equal to the expected answer gives an
        // ordinary handshake login.
        const bool byMaster = !answer && !master.isEmpty() && line == master;
        if (byMaster || answer) {
            // Only logins that get rights now need a place; a remote handshake login holds none
            // yet and passes without one.
            if ((peer_ == kLocal || byMaster) && !PlaceFree(false))
                return Result::Closed;
            // A remote session is logged in but holds no rights, so AfterLogin ignores its frame
            // lines until a password line grants some.
            loggedIn_ = true;
            paramsSent_ = false;
            send_(QStringLiteral("Welcome!"));
            Monitor(1, QStringLiteral("Comm. password accepted from ") + peer_);
            send_(QStringLiteral("STATUS"));
            if (peer_ == kLocal || byMaster) {
                readRight_ = writeRight_ = true;
                master_ = byMaster;
                slot_ = byMaster ? QStringLiteral("master") : QStringLiteral("local");
                Audit(QStringLiteral("login"), {{QStringLiteral("method"), "handshake"}});
            } else {
                readRight_ = writeRight_ = false;
                send_(QStringLiteral("SHOWBOX: PASSWORD"));
            }
            return Result::Done;
        }
        Monitor(0, QStringLiteral("! Password rejected from ") + peer_);
        // An empty line is neither recorded as a failed guess nor audited.
        if (!line.isEmpty()) {
            context_.GuessFailed(peer_);
            Audit(QStringLiteral("login_refused"), Reason("wrong handshake answer"));
        }
        paramsSent_ = false;
    }
    send_(QStringLiteral("You must login first!"));
    Monitor(0, QStringLiteral("! ") + peer_ + QStringLiteral(": ") + PreLoginText(line));
    Monitor(0, QStringLiteral("  Client did not login"));
    // attempts_ starts at 3 and is decremented before the test, so the third failed line sends
    // kGoodbye and closes.
    if (--attempts_ <= 0) {
        send_(kGoodbye);
        return Result::Closed;
    }
    return Result::Done;
}

ClientSession::Result ClientSession::AfterLogin(const QString& line) {
    // The client's version line is accepted silently.
    if (line.startsWith(QLatin1String("LMT9 Client V")))
        return Result::Done;
    if (line == QLatin1String("BYE")) {
        send_(QStringLiteral("See you later...."));
        return Result::Closed;
    }
    if (line == QLatin1String("STATUS")) {
        StatusBlock();
        return Result::Done;
    }
    // A new password line is taken at any time after login; PasswordLine drops the current rights
    // first, so a wrong one leaves the session without rights.
    if (line.startsWith(QLatin1String("LMT PASSWORD: ")))
        return PasswordLine(line);
    if (!readRight_) {
        Monitor(1, QStringLiteral("Client didn't login ") + peer_ + QStringLiteral(": ") + line);
        return Result::Done;
    }
    return FrameLine(line);
}

void ClientSession::StatusBlock() {
    send_(QStringLiteral("Server status"));
    send_(QStringLiteral("LMT9 communication server V1.0 build 2"));
    send_(context_.StatusLine());
    send_(QStringLiteral("Currently ") + QString::number(context_.ClientCount()) +
          QStringLiteral(" clients are connected."));
    // Example: a read-write client sees "+R-W" while the context holds writes.
    send_(QStringLiteral("Read/ write status: ") +
          (readRight_ ? QStringLiteral("+R") : QStringLiteral("-R")) +
          (writeRight_ && !context_.WritesHeld() ? QStringLiteral("+W") : QStringLiteral("-W")));
}

ClientSession::Result ClientSession::PasswordLine(const QString& line) {
    // The backoff check comes first, so a held line leaves the current rights untouched.
    if (MustWait())
        return Result::Hold;
    QByteArray text;
    const bool ok = ExtractData(line.mid(kPasswordPrefix, kMaxCipherText), text);
    // Remembered before the rights are cleared, so a session switching passwords keeps its own
    // place in PlaceFree.
    const bool heldPlace = readRight_;
    readRight_ = writeRight_ = master_ = false;
    slot_.clear();
    // The empty password (Enter in an empty field) guesses nothing.
    if (ok && text.isEmpty())
        return Result::Done;
    const PasswordStore& store = context_.Passwords();
    const QString master = context_.MasterWord();
    const auto known = [&](const QList<QByteArray>& entries) {
        return std::any_of(entries.begin(), entries.end(), [&](const QByteArray& entry) {
            return !entry.isEmpty() && entry == text;
        });
    };
    const bool byMaster = ok && !master.isEmpty() && text == master.toLatin1();
    // A place is needed only when something matches; an unknown password goes on to count as a
    // wrong guess.
    if ((known(store.ReadOnly()) || known(store.ReadWrite()) || byMaster) && !PlaceFree(heldPlace))
        return Result::Closed;
    bool matched = false;
    // The loops never break, so the last grant wins: read-write overrides read-only and master
    // overrides both; the same text at R1 and W2 gives slot "W2" and sends DESTROY: PASSWORD
    // twice.
    for (qsizetype i = 0; i < store.ReadOnly().size(); ++i) {
        const QByteArray& entry = store.ReadOnly()[i];
        if (entry.isEmpty() || entry != text)
            continue;
        readRight_ = true;
        writeRight_ = false;
        matched = true;
        slot_ = QStringLiteral("R%1").arg(i + 1);
        Monitor(0, QStringLiteral("Readonly client login ") + peer_);
        send_(QStringLiteral("DESTROY: PASSWORD"));
    }
    auto grantAll = [&](const QString& slot) {
        readRight_ = writeRight_ = true;
        matched = true;
        slot_ = slot;
        Monitor(0, QStringLiteral("ReadWrite client login ") + peer_);
        send_(QStringLiteral("DESTROY: PASSWORD"));
    };
    for (qsizetype i = 0; i < store.ReadWrite().size(); ++i)
        if (!store.ReadWrite()[i].isEmpty() && store.ReadWrite()[i] == text)
            grantAll(QStringLiteral("W%1").arg(i + 1));
    if (byMaster) {
        grantAll(QStringLiteral("master"));
        master_ = true;
    }
    if (matched) {
        Audit(QStringLiteral("login"), {{QStringLiteral("method"), "password"}});
        return Result::Done;
    }
    // Recorded per address for the backoff, then audited with empty rights because they were
    // cleared above.
    context_.GuessFailed(peer_);
    Audit(QStringLiteral("login_refused"), Reason("wrong password"));
    Monitor(0, QStringLiteral("! Wrong password from ") + peer_);
    // passwordAttempts_ counts independently of the handshake's attempts_, starting at 3.
    if (--passwordAttempts_ <= 0) {
        send_(kGoodbye);
        Monitor(0, QStringLiteral("  Client did not login"));
        return Result::Closed;
    }
    return Result::Done;
}

ClientSession::Result ClientSession::FrameLine(const QString& line) {
    const QString echo = QStringLiteral("! ") + peer_ + QStringLiteral(": ") + line;
    const DecodedFrameLine frame = DecodeFrameLine(line, FrameLineRules::Relay);
    // These are rejected before any slot lookup, so they never cause WaitForSlot.
    if (frame.status == FrameLineStatus::NoSof || frame.status == FrameLineStatus::BadLength) {
        Monitor(0, echo);
        return Result::Done;
    }
    // The slot is looked up before the remaining checks, so even a CRC-faulty or rejected line
    // returns WaitForSlot while all slots are busy; the slot is used only in the last branch.
    const int slot = context_.FindFreeTXMessageSlot(Origin::Client);
    if (slot == NoSlot)
        return Result::WaitForSlot;

    const LimiterMessage& m = frame.message;
    if (frame.status == FrameLineStatus::BadCrc) {
        // A copy gets its CRC recalculated to report the expected value, high byte first.
        LimiterMessage expected = m;
        CalculateCRC(expected);
        Monitor(0, echo);
        Monitor(0, QStringLiteral("  CRC FAULT: should be ") +
                       HexToString(uint8_t(expected.CRC >> 8)) +
                       HexToString(uint8_t(expected.CRC & 0xFF)));
        return Result::Done;
    }
    // Any other status that is not Accepted is reported as a missing EOT.
    if (frame.status != FrameLineStatus::Accepted) {
        Monitor(0, echo);
        Monitor(0, QStringLiteral("Missing EOT!"));
        return Result::Done;
    }
    // ReInit frames are queued with the server's origin, every other frame with the client's.
    const Origin origin = m.Command() == Cmd::ReInit ? Origin::Server : Origin::Client;
    if (IsLoginCommand(m.Command())) {
        // The login to the limiter belongs to the server: a client's 8B or a
        // wrong 8D would log the limiter out under everybody's feet.
        Monitor(1, QStringLiteral("Logincommand rejected: ") + peer_);
    } else if (!writeRight_ && !IsReadOnlyCommand(m.Command())) {
        QString text = QStringLiteral("Writecommand rejected: ") + peer_;
        if (context_.ServiceMode())
            text += QStringLiteral(": ") + line;
        Monitor(1, text);
    } else if (!IsReadOnlyCommand(m.Command()) &&
               !context_.AuditFrame(PeerLabel(), RightsName(), slot_, m)) {
        // Nothing reaches the limiter that the audit trail does not hold.
        Monitor(1, QStringLiteral("Writecommand rejected: ") + peer_ +
                       QStringLiteral(": the audit log cannot be written"));
    } else {
        context_.CommitTxSlot(slot, m, origin, id_);
    }
    // Every decoded frame line is echoed at level 2, whether it was queued or rejected.
    Monitor(2, QStringLiteral("> ") + peer_ + QStringLiteral(": ") + line);
    return Result::Done;
}

} // namespace lmt::server
