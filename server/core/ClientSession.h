#pragma once

#include "LimiterMessage.h"
#include <core/SlotTables.h>

#include <QJsonObject>
#include <QString>

#include <functional>

namespace lmt::server {

class PasswordStore;

// What every client session needs from the server around it.
class SessionContext {
public:
    virtual ~SessionContext() = default;
    virtual QString StatusLine() const = 0; // the link line of the STATUS block
    virtual int ClientCount() const = 0;
    virtual const PasswordStore& Passwords() const = 0;
    virtual QString MasterWord() const = 0;
    virtual bool ServiceMode() const = 0;
    virtual int FindFreeTXMessageSlot(Origin origin) = 0;
    virtual void CommitTxSlot(int slot, const LimiterMessage& message, Origin origin,
                              ClientId requester) = 0;
    virtual void NetworkMonitor(int level, const QString& text) = 0;
    // Guesses at the secrets, per remote address across connections: how
    // long the address must wait before its next guess is judged, and a
    // wrong guess.
    virtual qint64 GuessDelayMs(const QString& peer) = 0;
    virtual void GuessFailed(const QString& peer) = 0;
    // A client place (of the three) is free for this session: fewer than
    // three other sessions hold rights.
    virtual bool ClientPlaceFree(ClientId self) const = 0;

    // The audit trail. peer is address:port, rights and slot as the session
    // holds them (empty: none).
    virtual void AuditEvent(const QString& event, const QString& peer, const QString& rights,
                            const QString& slot, const QJsonObject& details) {
        Q_UNUSED(event)
        Q_UNUSED(peer)
        Q_UNUSED(rights)
        Q_UNUSED(slot)
        Q_UNUSED(details)
    }
    // A frame that changes the device, recorded before it is queued: false
    // when it must not be queued (the record could not be written and must be).
    virtual bool AuditFrame(const QString& peer, const QString& rights, const QString& slot,
                            const LimiterMessage& message) {
        Q_UNUSED(peer)
        Q_UNUSED(rights)
        Q_UNUSED(slot)
        Q_UNUSED(message)
        return true;
    }
    // Writes are refused for now (the audit is required and cannot be written):
    // clients are told they may only read.
    virtual bool WritesHeld() const { return false; }
};

// The line protocol of one client connection, without the socket: the
// handshake with its three attempts, the password line and the rights, the
// STATUS block, and frame lines queued for the limiter. The connection feeds
// it one line at a time (an empty line when 500 ms passed without one).
// Lines that guess at a secret (an answer that is not the challenge's, a
// password line) wait while their address is backed off; three wrong
// password lines end the session as three failed handshake lines do. A guess
// never reaches a monitor line. A session takes one of the three client
// places only when it is granted rights: when all are held, the session that
// would get them is refused with the line of a full server and ends, so
// connections still on their way in never keep a client out.
class ClientSession {
public:
    enum class Result {
        Done,        // line handled
        WaitForSlot, // a frame line found no free transmit slot: hand it in again later
        Hold,        // a guess from a backed-off address: hand it in again after HoldMs()
        Closed,      // the session ended; the connection closes after its last line
    };

    using Send = std::function<void(const QString& line)>; // one line, without its LF
    using RandomBelow = std::function<int(int bound)>;

    ClientSession(ClientId id, QString peer, SessionContext& context, Send send,
                  RandomBelow random = {});

    Result HandleLine(const QString& line);

    // The client's port, for the audit trail's peer (address:port).
    void SetPeerPort(quint16 port) { peerPort_ = port; }

    ClientId Id() const { return id_; }
    const QString& Peer() const { return peer_; }
    // address:port
    QString PeerLabel() const;
    // The rights as the audit names them ("master", "read-write", "read-only";
    // empty without rights) and which entry granted them ("W2", "R1",
    // "master", "local"; empty without rights).
    QString RightsName() const;
    const QString& Slot() const { return slot_; }
    // Something of this session is in the audit trail (a login, a refusal):
    // its end goes there too.
    bool Audited() const { return audited_; }
    bool LoggedIn() const { return loggedIn_; }
    bool ReadRight() const { return readRight_; }
    bool WriteRight() const { return writeRight_; }
    int Attempts() const { return attempts_; }
    int PasswordAttempts() const { return passwordAttempts_; }
    qint64 HoldMs() const { return holdMs_; }
    const QString& Challenge() const { return challenge_; }

    // What a client with the read right alone may send: the requests that
    // only ask (firmware, status, alive, memory and display reads). Anything
    // else could change the device, or is not meant for it at all.
    static bool IsReadOnlyCommand(uint8_t command);
    // 8B, 8C, 8D: refused from every client.
    static bool IsLoginCommand(uint8_t command);

private:
    Result BeforeLogin(const QString& line);
    Result AfterLogin(const QString& line);
    Result PasswordLine(const QString& line);
    bool PlaceFree(bool holdsOne);
    bool MustWait();
    QString PreLoginText(const QString& line) const;
    void StatusBlock();
    Result FrameLine(const QString& line);
    void Monitor(int level, const QString& text);
    void Audit(const QString& event, const QJsonObject& details = {});

    ClientId id_;
    QString peer_;
    SessionContext& context_;
    Send send_;
    RandomBelow random_;

    bool loggedIn_ = false;
    bool paramsSent_ = false;
    int attempts_ = 3;
    int passwordAttempts_ = 3;
    qint64 holdMs_ = 0;
    QString challenge_;
    QString expected_;
    bool readRight_ = false;
    bool writeRight_ = false;
    bool master_ = false; // the rights came with the master word
    QString slot_;
    quint16 peerPort_ = 0;
    bool audited_ = false;
};

} // namespace lmt::server
