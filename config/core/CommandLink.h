#pragma once

#include <core/ReplyParser.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace lmt {
class SerialLine;
}

namespace lmt::config {

// Timing of the line; the defaults are the limiter's. Without pacing (0) a
// send goes out at once, for a line that takes it at once (the simulator
// unpaced).
struct LinkTiming {
    int CharWindowMs = 550;    // one read of one character: 500 ms + 50 ms per character
    int PacingBaud = LineBaud; // character-by-character sends keep to this rate; 0: at once
};

// One serial line to a limiter, used by one operation at a time: writes
// commands, reads replies with the reply rules, and reports by signals.
// Reading works on the event loop: every read asks for one character; when
// none comes within its window, the reply rules see "nothing arrived".
class CommandLink : public QObject {
    Q_OBJECT
public:
    explicit CommandLink(SerialLine& line, QObject* parent = nullptr);
    ~CommandLink() override;

    void SetTiming(const LinkTiming& timing) { timing_ = timing; }
    const LinkTiming& Timing() const { return timing_; }
    SerialLine& Line() { return line_; }

    // Opens the port at 300 baud, 8N1, no flow control; false with the line's
    // reason on failure.
    bool Open(const QString& name);
    void Close();

    // Writes the whole command at once (TxBlink 70).
    bool Write(const QByteArray& command);

    // Sends one character at a time at the pacing rate; CharacterSent for each
    // (TxBlink 10, one progress step), then SendFinished(ok).
    void SendPaced(const QByteArray& command);

    // Awaits one reply of `kind` (a reply that has begun before `timeoutMs`
    // passes is read to its end); then ReplyFinished(ok).
    void AwaitReply(ReplyKind kind, ReplyTargets targets, int timeoutMs);

    // One read of up to `count` characters under one window; RawRead follows
    // with what arrived (the port test's two characters).
    void ReadRaw(int count, int windowMs);

    // Stops whatever runs without reporting it.
    void Cancel();

Q_SIGNALS:
    void TxBlink(int ticks);
    void RxBlink();
    void CharacterSent();
    void SendFinished(bool ok);
    void ReplyFinished(bool ok);
    void RawRead(const QByteArray& bytes);

private:
    void OnReadyRead();
    void OnLineFailed();
    void Pump();
    void OnCharWindow();
    void FinishReply(bool ok);
    void SendDue();
    void FinishRaw();
    void Deliver(std::optional<char> c);
    // Emits after the current call has returned, unless cancelled meanwhile, so
    // a listener may start the next step from its slot.
    void Later(std::function<void()> emitter);

    SerialLine& line_;
    LinkTiming timing_;
    QByteArray input_; // what arrived and no read has taken yet

    // Awaiting a reply.
    std::unique_ptr<ReplyParser> parser_;
    bool awaiting_ = false;
    bool timedOut_ = false;
    QTimer replyTimer_; // the reply time-out of the current command
    QTimer charTimer_;  // the window of the current one-character read

    int generation_ = 0; // bumped by Cancel(); stale emissions are dropped

    // Paced send.
    enum class SendPhase { Idle, Sending, Draining };
    SendPhase sendPhase_ = SendPhase::Idle;
    QByteArray sending_;
    int sent_ = 0;
    QElapsedTimer sendClock_;
    QTimer sendTimer_;

    // Raw read.
    int rawCount_ = 0;
    QTimer rawTimer_;
};

} // namespace lmt::config
