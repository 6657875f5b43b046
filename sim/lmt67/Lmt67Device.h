#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace lmt::sim {

// An LMT6RX/LMT7RX limiter as the configuration tool sees it on its serial
// line: it answers ":I7D", ":RT20" and ":RD30", and stores ":WT..." and
// ":WD..." after checking their checksums. No I/O here: bytes in, replies out,
// so it can be tested without a terminal.
class Lmt67Device {
public:
    enum class Fault {
        None,
        BadChecksum, // the reply carries a wrong checksum
        Silent,      // no reply at all
        BadThenGood, // a reply with a wrong checksum, then the right one
    };

    // `now` gives the computer's local time; the limiter's clock runs at an
    // offset from it once the tool has set it.
    explicit Lmt67Device(std::function<QDateTime()> now);

    // Bytes from the line, with the time they came (ms, any monotonic base).
    // Returns the replies to send, in order.
    QList<QByteArray> Feed(const QByteArray& bytes, qint64 nowMs);
    // Lines describing what the limiter did since the last call.
    QStringList TakeLog();

    // Faults per command ("I", "RT", "RD", "WT", "WD"); "" applies to all.
    // List: KIND[:COMMAND][,...] with KIND checksum, silent or twice. False on
    // a bad list (nothing changes).
    bool SetFaults(const QString& list, QString* error = nullptr);
    // A damaged memory: byte `index` (0..182) of the table reply answers the
    // two characters `pair` (digits or A..F), whatever the table holds, until
    // the tool writes a new table. False on a bad index or pair.
    bool SetTablePair(int index, const QByteArray& pair, QString* error = nullptr);
    void SetStatus(int status) { status_ = std::uint8_t(status); }
    void SetModel(int model) { model_ = model == 6 ? 6 : 7; }

    // State, for tests and the "show" command.
    const std::array<std::uint8_t, 183>& Table() const { return table_; }
    const std::array<std::uint8_t, 35>& DstBytes() const { return dst_; }
    int DstBaseYear() const { return dstBaseYear_; }
    const QByteArray& UpdatedBy() const { return updatedBy_; }
    QDate UpdateDate() const { return updateDate_; }
    QDateTime LimiterTime() const;
    QString Describe() const;

    // The checksum byte of a frame (sum of all characters + it = 0 mod 256).
    static std::uint8_t Checksum(const QByteArray& frame);

private:
    enum class Command { None, Identify, ReadTable, ReadDate, WriteTable, WriteDate };

    void Complete(QList<QByteArray>& out);
    void Reply(QList<QByteArray>& out, const QString& command, const QByteArray& body);
    bool StoreTable(const QByteArray& payload);
    bool StoreDate(const QByteArray& payload);
    QByteArray IdentificationBody() const;
    QByteArray TableBody() const;
    QByteArray DateBody() const;

    std::function<QDateTime()> now_;
    QMap<QString, Fault> faults_;
    QStringList log_;

    // Input framing.
    QByteArray frame_;
    int expected_ = 0; // the length of the command being read, 0 while unknown
    qint64 lastByteMs_ = 0;

    // What the limiter keeps.
    std::array<std::uint8_t, 183> table_{};
    QMap<int, QByteArray> damagedPairs_; // table byte -> the characters answered
    std::array<std::uint8_t, 35> dst_{};
    int dstBaseYear_ = 0;
    QByteArray updatedBy_;
    QDate updateDate_;
    std::uint8_t status_ = 0;
    int model_ = 7;
    qint64 clockOffsetSecs_ = 0;
};

} // namespace lmt::sim
