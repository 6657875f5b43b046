#include "UpdateTransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

#include <filesystem>
#include <limits>
#include <system_error>

namespace lmt::update {

namespace {

// Read from Qt's buffer into the file in pieces of this size.
constexpr qint64 Piece = 64 * 1024;

bool HttpSuccess(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && status.toInt() < 300;
}

} // namespace

HttpProfile HttpProfile::Desktop() {
    return {
        "Mozilla/3.0 (compatible)", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*", {}};
}

HttpProfile HttpProfile::Config() {
    return {"Mozilla/3.0 (compatible; Indy Library)", "text/html, */*", "text/html"};
}

qint64 TransferLimits::DeadlineMs(qint64 bytes) const {
    constexpr qint64 Most = 24LL * 24 * 3600 * 1000; // a QTimer's range
    const qint64 rate = qMax<qint64>(1, minBytesPerSecond);
    const qint64 b = qBound<qint64>(0, bytes, std::numeric_limits<qint64>::max() / 1000);
    return qMin(Most, qint64(stallMs) + b * 1000 / rate + 1);
}

UpdateTransfer::UpdateTransfer(QNetworkAccessManager& network, HttpProfile profile, QObject* parent)
    : QObject(parent), network_(network), profile_(std::move(profile)) {
    stall_.setSingleShot(true);
    deadline_.setSingleShot(true);
    connect(&stall_, &QTimer::timeout, this, &UpdateTransfer::OnStall);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        Abort(QStringLiteral("The download took longer than %1 seconds (%2 of %3 bytes)")
                  .arg(started_.elapsed() / 1000)
                  .arg(received_)
                  .arg(announced_ >= 0 ? announced_ : activeLimit_));
    });
}

UpdateTransfer::~UpdateTransfer() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

bool UpdateTransfer::Get(const QUrl& url) {
    if (Running())
        return false;
    download_ = false;
    activeLimit_ = limits_.limit > 0 ? qMin(limits_.limit, MaxTextReply) : MaxTextReply;
    return Begin(url);
}

bool UpdateTransfer::Download(const QUrl& url, const QString& path, FileCheck check) {
    if (Running())
        return false;
    download_ = true;
    activeLimit_ = limits_.limit > 0 ? limits_.limit : MaxDownload;
    path_ = QFileInfo(path).absoluteFilePath();
    check_ = std::move(check);
    // Beside the chosen file, so that the rename into place stays on one
    // file system and is atomic.
    file_ = std::make_unique<QTemporaryFile>(path_ + QStringLiteral(".XXXXXX.part"));
    if (!file_->open()) {
        const QString why = file_->errorString();
        file_.reset();
        outcome_ = Outcome::Failed;
        // Reported the same way as a failed transfer, once the caller is ready for it.
        QMetaObject::invokeMethod(
            this, [this, why] { Q_EMIT Finished(false, {}, why); }, Qt::QueuedConnection);
        return true;
    }
    return Begin(url);
}

bool UpdateTransfer::Begin(const QUrl& url) {
    body_.clear();
    failure_.clear();
    failureOutcome_ = Outcome::Failed;
    received_ = 0;
    announced_ = -1;
    connected_ = false;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, profile_.userAgent);
    request.setRawHeader("Accept", profile_.accept);
    if (!profile_.contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, profile_.contentType);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (download_)
        // The file as it lies on the server: a static file then comes with
        // its length, which is what tells a whole download from a cut one.
        request.setRawHeader("Accept-Encoding", "identity");
    reply_ = network_.get(request);
    // Qt's HTTP thread reads the socket as fast as it can and queues what it
    // read for us; bounded, it waits for us to take it into the file.
    reply_->setReadBufferSize(ReadBufferSize);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &UpdateTransfer::OnMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &UpdateTransfer::OnReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &UpdateTransfer::OnFinished);
    started_.start();
    // A text reply must be complete within the time-out; a download only has
    // to keep moving, and to end within its deadline.
    stall_.start(limits_.stallMs);
    if (download_)
        ArmDeadline(activeLimit_);
    return true;
}

void UpdateTransfer::ArmDeadline(qint64 bytes) {
    deadline_.start(int(qMax<qint64>(0, limits_.DeadlineMs(bytes) - started_.elapsed())));
}

void UpdateTransfer::OnStall() {
    Abort(download_ ? QStringLiteral("No data from the server for %1 seconds")
                          .arg(double(limits_.stallMs) / 1000.0)
                    : QStringLiteral("No answer from the server within %1 seconds")
                          .arg(double(limits_.stallMs) / 1000.0));
}

void UpdateTransfer::OnMetaData() {
    if (!reply_ || !HttpSuccess(*reply_))
        return; // a redirection, or an error the finish reports
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) {
        announced_ = length.toLongLong();
        if (announced_ > activeLimit_) {
            Abort(QStringLiteral("The reply is too large (%1 bytes)").arg(announced_));
            return;
        }
        if (download_ && announced_ >= 0)
            ArmDeadline(announced_);
    }
    if (!connected_) {
        connected_ = true;
        Q_EMIT Connected();
    }
}

void UpdateTransfer::OnReadyRead() {
    if (!reply_ || !failure_.isEmpty())
        return;
    if (!HttpSuccess(*reply_)) {
        // An error page, or the body of a redirection: not the file.
        reply_->skip(reply_->bytesAvailable());
        return;
    }
    char piece[Piece];
    const qint64 before = received_;
    while (reply_->bytesAvailable() > 0) {
        const qint64 n = reply_->read(piece, qMin(Piece, activeLimit_ - received_ + 1));
        if (n <= 0)
            break;
        received_ += n;
        if (received_ > activeLimit_) {
            Abort(QStringLiteral("The reply is larger than %1 bytes").arg(activeLimit_));
            return;
        }
        if (download_) {
            if (file_->write(piece, n) != n) {
                Abort(file_->errorString());
                return;
            }
        } else {
            body_.append(piece, n);
        }
    }
    if (received_ == before)
        return;
    if (download_)
        stall_.start(limits_.stallMs);
    // What is in the file (or the reply) so far; Qt's own progress lags
    // behind and stops for a while now and then.
    Q_EMIT Progress(received_, announced_);
}

void UpdateTransfer::Fail(Outcome outcome, const QString& why) {
    if (!failure_.isEmpty())
        return; // the first reason stands
    failure_ = why;
    failureOutcome_ = outcome;
    if (reply_)
        reply_->abort(); // finished follows with the failure kept
}

void UpdateTransfer::Abort(const QString& why) {
    if (reply_)
        Fail(Outcome::Failed, why);
}

void UpdateTransfer::Cancel() {
    if (reply_)
        Fail(Outcome::Cancelled, QStringLiteral("Cancelled"));
}

QString UpdateTransfer::Incomplete() const {
    // Qt ends some broken replies without an error: a body cut short of its
    // Content-Length when the server closes, or a chunked body whose chunk
    // size it cannot read. Neither is a file.
    if (announced_ >= 0 && received_ != announced_)
        return QStringLiteral("The reply ended after %1 of %2 bytes")
            .arg(received_)
            .arg(announced_);
    if (download_ && received_ == 0)
        return QStringLiteral("The server sent an empty file");
    return {};
}

void UpdateTransfer::OnFinished() {
    if (!reply_)
        return;
    stall_.stop();
    deadline_.stop();
    // Nothing of this reply calls back any more, not even an abort below.
    reply_->disconnect(this);
    OnReadyRead();
    Outcome outcome = failure_.isEmpty() ? Outcome::Done : failureOutcome_;
    QString error = failure_;
    if (error.isEmpty() && reply_->error() != QNetworkReply::NoError) {
        outcome = Outcome::Failed;
        error = reply_->errorString();
    }
    if (error.isEmpty() && !HttpSuccess(*reply_)) {
        outcome = Outcome::Failed;
        error = QStringLiteral("The server answered %1")
                    .arg(reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    }
    if (error.isEmpty()) {
        error = Incomplete();
        if (!error.isEmpty())
            outcome = Outcome::Failed;
    }
    reply_->deleteLater();
    reply_ = nullptr;
    End(outcome, error);
}

void UpdateTransfer::Complete(Outcome& outcome, QString& why) {
    // Where the system allows it the temporary file has had no name so far
    // (nothing is left behind by a crash); now it gets one, beside the
    // chosen file.
    const QString temporary = file_->fileName();
    file_->close();
    // A temporary file is the owner's alone; the download is not: an older
    // file's permissions, else the usual ones of a new file.
    const QFileInfo older(path_);
    QFile::setPermissions(temporary, older.exists() ? older.permissions()
                                                    : QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadUser | QFile::WriteUser |
                                                          QFile::ReadGroup | QFile::ReadOther);
    if (check_) {
        const QString problem = check_(temporary);
        if (!problem.isEmpty()) {
            outcome = Outcome::Refused;
            why = problem;
            return;
        }
    }
    // Replaces an older file of the name in one step (rename(2); MoveFileEx
    // with replace on Windows).
    std::error_code failed;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(path_.toStdU16String()), failed);
    if (failed) {
        outcome = Outcome::Failed;
        why = QString::fromStdString(failed.message());
        return;
    }
    file_->setAutoRemove(false);
}

void UpdateTransfer::End(Outcome outcome, const QString& error) {
    QString why = error;
    if (file_) {
        if (outcome == Outcome::Done && !file_->flush()) {
            outcome = Outcome::Failed;
            why = file_->errorString();
        }
        if (outcome == Outcome::Done)
            Complete(outcome, why);
        file_.reset(); // a temporary file that did not take the name goes with it
        check_ = {};
    }
    outcome_ = outcome;
    const bool ok = outcome == Outcome::Done;
    const QByteArray body = ok ? body_ : QByteArray();
    body_.clear();
    Q_EMIT Finished(ok, body, why);
}

} // namespace lmt::update
