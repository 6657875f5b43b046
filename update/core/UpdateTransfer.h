#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QTemporaryFile;

namespace lmt::update {

// How a program introduces itself to the update server.
struct HttpProfile {
    QByteArray userAgent;
    QByteArray accept;
    QByteArray contentType; // empty: none
    // lmtclient and lmtserver.
    static HttpProfile Desktop();
    // lmtconfig.
    static HttpProfile Config();
};

// The bounds of a transfer. A text reply must be complete within stallMs. A
// download must keep moving (never stallMs without a byte) and be over
// within its deadline: stallMs plus the time its size takes at the minimum
// rate (the announced size when the server gives one, else the limit), so a
// server that drips a byte now and then cannot keep it alive for weeks.
struct TransferLimits {
    static constexpr qint64 MaxTextReply = 64 * 1024;
    static constexpr qint64 MaxDownload = 64 * 1024 * 1024;
    static constexpr int StallMs = 15000;
    static constexpr qint64 MinBytesPerSecond = 16 * 1024;

    qint64 limit = 0; // 0: MaxTextReply for a text reply, MaxDownload for a file
    int stallMs = StallMs;
    qint64 minBytesPerSecond = MinBytesPerSecond;

    // The whole download's time for `bytes` (capped at about 24 days).
    qint64 DeadlineMs(qint64 bytes) const;
};

// One GET to the update server, asynchronous: a text reply kept in memory, or
// a download streamed to a temporary file beside the chosen one. Only a
// complete download (no error, the announced length reached, not empty, and
// accepted by the caller's check) takes the chosen name, in one rename; any
// other end removes the temporary file and leaves an older file of that name
// as it was. Replies are bounded, redirections limited, Qt's own buffer kept
// small, and a transfer that stalls or dawdles past its deadline is given up.
class UpdateTransfer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxTextReply = TransferLimits::MaxTextReply;
    static constexpr qint64 MaxDownload = TransferLimits::MaxDownload;
    static constexpr int TimeoutMs = TransferLimits::StallMs;
    static constexpr int MaxRedirects = 5;
    // How much of a reply Qt holds before it stops reading the socket.
    static constexpr qint64 ReadBufferSize = 256 * 1024;

    enum class Outcome { Done, Failed, Cancelled, Refused };
    Q_ENUM(Outcome)

    // Looks at a complete download before it takes its name: empty when it
    // is fine, else why not.
    using FileCheck = std::function<QString(const QString& downloadedPath)>;

    UpdateTransfer(QNetworkAccessManager& network, HttpProfile profile, QObject* parent = nullptr);
    ~UpdateTransfer() override;

    // A text reply. False when a transfer is already running.
    bool Get(const QUrl& url);
    // A file. False when a transfer is already running; when the temporary
    // file cannot be made Finished(false, ...) follows.
    bool Download(const QUrl& url, const QString& path, FileCheck check = {});
    // Ends the running transfer as failed.
    void Abort(const QString& why);
    // The user gave up: ends the running transfer as cancelled.
    void Cancel();

    bool Running() const { return reply_ != nullptr; }
    qint64 Received() const { return received_; }
    // How the last transfer ended.
    Outcome LastOutcome() const { return outcome_; }

    // Limits for this program, or shorter ones for tests. A text reply never
    // takes more than MaxTextReply; a download's limit stays as set.
    void SetLimits(const TransferLimits& limits) { limits_ = limits; }
    const TransferLimits& Limits() const { return limits_; }
    void SetTimeout(int ms) { limits_.stallMs = ms; }
    void SetLimit(qint64 bytes) { limits_.limit = bytes; }
    void SetMinimumRate(qint64 bytesPerSecond) { limits_.minBytesPerSecond = bytesPerSecond; }

Q_SIGNALS:
    // The server answered (headers of a successful reply are in).
    void Connected();
    // Bytes received so far, and the length the server announced (-1: none).
    void Progress(qint64 received, qint64 total);
    // The transfer is over. ok: complete (for a download: renamed into
    // place); body: the text reply; error: why not, for the user.
    void Finished(bool ok, const QByteArray& body, const QString& error);

private:
    bool Begin(const QUrl& url);
    void OnMetaData();
    void OnReadyRead();
    void OnFinished();
    void OnStall();
    void Fail(Outcome outcome, const QString& why);
    QString Incomplete() const;
    // The whole file in: checked, then renamed into place.
    void Complete(Outcome& outcome, QString& why);
    void End(Outcome outcome, const QString& error);
    void ArmDeadline(qint64 bytes);

    QNetworkAccessManager& network_;
    HttpProfile profile_;
    TransferLimits limits_;
    qint64 activeLimit_ = 0;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QTemporaryFile> file_;
    QString path_;
    FileCheck check_;
    QByteArray body_;
    QString failure_;
    Outcome failureOutcome_ = Outcome::Failed;
    Outcome outcome_ = Outcome::Done;
    QTimer stall_;
    QTimer deadline_;
    QElapsedTimer started_;
    qint64 received_ = 0;
    qint64 announced_ = -1;
    bool connected_ = false;
    bool download_ = false;
};

} // namespace lmt::update
