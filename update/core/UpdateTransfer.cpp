#include "UpdateTransfer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace lmt::update {

HttpProfile HttpProfile::Desktop() {
    return {
        "Mozilla/3.0 (compatible)", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*", {}};
}

HttpProfile HttpProfile::Config() {
    return {"Mozilla/3.0 (compatible; Indy Library)", "text/html, */*", "text/html"};
}

UpdateTransfer::UpdateTransfer(QNetworkAccessManager& network, HttpProfile profile, QObject* parent)
    : QObject(parent), network_(network), profile_(std::move(profile)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        Abort(download_
                  ? QStringLiteral("No data from the server for %1 seconds").arg(timeoutMs_ / 1000)
                  : QStringLiteral("No answer from the server within %1 seconds")
                        .arg(timeoutMs_ / 1000));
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
    limit_ = qMin(limit_, MaxTextReply);
    return Begin(url);
}

bool UpdateTransfer::Download(const QUrl& url, const QString& path) {
    if (Running())
        return false;
    download_ = true;
    if (limit_ == MaxTextReply)
        limit_ = MaxDownload;
    file_ = std::make_unique<QSaveFile>(path);
    if (!file_->open(QIODevice::WriteOnly)) {
        const QString why = file_->errorString();
        file_.reset();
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
    received_ = 0;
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
    reply_ = network_.get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &UpdateTransfer::OnMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &UpdateTransfer::OnReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &UpdateTransfer::OnFinished);
    connect(reply_, &QNetworkReply::downloadProgress, this,
            [this](qint64, qint64 total) { Q_EMIT Progress(received_, total); });
    // A text reply must be complete within the time-out; a download only has
    // to keep moving.
    timer_.start(timeoutMs_);
    return true;
}

void UpdateTransfer::OnMetaData() {
    if (!reply_)
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 200 || status.toInt() >= 300)
        return; // a redirection, or an error the finish reports
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limit_) {
        Fail(QStringLiteral("The reply is too large (%1 bytes)").arg(length.toLongLong()));
        return;
    }
    if (!connected_) {
        connected_ = true;
        Q_EMIT Connected();
    }
}

void UpdateTransfer::OnReadyRead() {
    if (!reply_)
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300))
        return; // an error page: not the file
    const QByteArray chunk = reply_->read(limit_ - received_ + 1);
    received_ += chunk.size();
    if (received_ > limit_) {
        Fail(QStringLiteral("The reply is larger than %1 bytes").arg(limit_));
        return;
    }
    if (download_) {
        if (file_ && file_->write(chunk) != chunk.size()) {
            Fail(file_->errorString());
            return;
        }
        timer_.start(timeoutMs_);
    } else {
        body_ += chunk;
    }
}

void UpdateTransfer::Fail(const QString& why) {
    failure_ = why;
    if (reply_)
        reply_->abort(); // finished follows with the failure kept
}

void UpdateTransfer::Abort(const QString& why) {
    if (reply_)
        Fail(why);
}

void UpdateTransfer::OnFinished() {
    if (!reply_)
        return;
    timer_.stop();
    OnReadyRead();
    QString error = failure_;
    if (error.isEmpty() && reply_->error() != QNetworkReply::NoError)
        error = reply_->errorString();
    reply_->disconnect(this);
    reply_->deleteLater();
    reply_ = nullptr;
    End(error.isEmpty(), error);
}

void UpdateTransfer::End(bool ok, const QString& error) {
    QString why = error;
    if (file_) {
        if (ok && !file_->commit()) {
            ok = false;
            why = file_->errorString();
        }
        if (!ok)
            file_->cancelWriting();
        file_.reset(); // the temporary file goes with it when not committed
    }
    const QByteArray body = ok ? body_ : QByteArray();
    body_.clear();
    Q_EMIT Finished(ok, body, why);
}

} // namespace lmt::update
