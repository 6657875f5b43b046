#include "SyslogSender.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSyslog, "lmt.server.syslog")

namespace lmt::server {

namespace {
// Syslog collectors take at least 1024 bytes; longer datagrams risk being
// cut or dropped on the way.
constexpr int kMaxDatagram = 1024;
} // namespace

SyslogSender::SyslogSender(QObject* parent) : QObject(parent) {}

void SyslogSender::SetDestination(const QHostAddress& address, quint16 port) {
    address_ = address;
    port_ = port;
}

void SyslogSender::LogMessage(const QString& text) {
    if (!enabled_ || address_.isNull() || port_ == 0)
        return;
    const QByteArray bytes = text.toLatin1().left(kMaxDatagram);
    if (socket_.writeDatagram(bytes, address_, port_) < 0)
        qCDebug(lcSyslog) << "datagram dropped:" << socket_.errorString();
}

} // namespace lmt::server
