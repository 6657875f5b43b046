#pragma once

#include <core/ServiceNotes.h>

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace lmt::client {

class ClientCore;
struct MemoryAnswer;

// Reads the service notes one block at a time, each read following the answer
// of the one before, as the limiter's note area is read. Every answer has a
// time-out: a limiter that stops answering ends the job with Failed().
class NoteReader : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 3000;

    explicit NoteReader(ClientCore& core, int timeoutMs = DefaultTimeoutMs,
                        QObject* parent = nullptr);

    // The length byte of every slot and the subject of each used one.
    void ListNotes();
    // The memo of a used slot with its length byte.
    void ReadMemo(int slot, uint8_t length);
    void Cancel();
    void SetTimeout(int ms) { timeout_.setInterval(ms); }
    bool Busy() const { return job_ != Job::None; }

Q_SIGNALS:
    // The subjects of the used slots, in slot order.
    void Listed(const lmt::client::notes::Lengths& lengths, const QStringList& subjects);
    void MemoRead(const QString& memo);
    void Failed();

private:
    enum class Job { None, Lengths, Subject, Memo };
    void Request(int32_t address, int count);
    void OnAnswer(const MemoryAnswer& answer);
    void NextSlot();
    void TimedOut();

    ClientCore& core_;
    QTimer timeout_;
    Job job_ = Job::None;
    int slot_ = 0;
    int extent_ = 0; // bytes of the slot to read for a memo
    int32_t expected_ = -1;
    int expectedCount_ = 0;
    QByteArray bytes_;
    notes::Lengths lengths_{};
    QStringList subjects_;
};

} // namespace lmt::client
