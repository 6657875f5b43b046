#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace lmt::client {

// The Communications dialog's test: connects, reads one line and tells whether
// it was the server's greeting. Cancel() ends a running test without a result.
class ServerProbe : public QObject {
    Q_OBJECT
public:
    enum class Result { Found, NotFound, Failed };

    explicit ServerProbe(QObject* parent = nullptr);
    ~ServerProbe() override;

    void Start(const QString& host, quint16 port, int connectTimeoutMs = 10000);
    void Cancel();
    bool Running() const { return socket_ != nullptr; }

Q_SIGNALS:
    // Failed carries the connect error's text.
    void Finished(lmt::client::ServerProbe::Result result, const QString& error);

private:
    void Finish(Result result, const QString& error);
    void OnReadyRead();

    QTcpSocket* socket_ = nullptr;
    QTimer connectTimer_;
    QByteArray buffer_;
    bool connected_ = false;
};

} // namespace lmt::client
