#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QSaveFile;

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

// One GET to the update server, asynchronous: a text reply kept in memory, or
// a download written to a temporary file beside the chosen one that takes
// the chosen name only once the whole file is in (a failed download leaves
// nothing behind, and an older file of that name untouched). Replies are
// bounded, redirections limited, and a request that stalls is given up.
class UpdateTransfer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxTextReply = 64 * 1024;
    static constexpr qint64 MaxDownload = 64 * 1024 * 1024;
    static constexpr int TimeoutMs = 15000;
    static constexpr int MaxRedirects = 5;

    UpdateTransfer(QNetworkAccessManager& network, HttpProfile profile, QObject* parent = nullptr);
    ~UpdateTransfer() override;

    // A text reply. False when a transfer is already running.
    bool Get(const QUrl& url);
    // A file. False when a transfer is already running; when the file cannot
    // be created Finished(false, ...) follows.
    bool Download(const QUrl& url, const QString& path);
    // Ends the running transfer as failed.
    void Abort(const QString& why);

    bool Running() const { return reply_ != nullptr; }
    qint64 Received() const { return received_; }
    // Shorter limits for tests.
    void SetTimeout(int ms) { timeoutMs_ = ms; }
    void SetLimit(qint64 bytes) { limit_ = bytes; }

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
    void Fail(const QString& why);
    void End(bool ok, const QString& error);

    QNetworkAccessManager& network_;
    HttpProfile profile_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QSaveFile> file_;
    QByteArray body_;
    QString failure_;
    QTimer timer_;
    qint64 received_ = 0;
    qint64 limit_ = MaxTextReply;
    int timeoutMs_ = TimeoutMs;
    bool connected_ = false;
    bool download_ = false;
};

} // namespace lmt::update
