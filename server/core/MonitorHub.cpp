/*
 * Fans every line out through LineAdded and also sends network lines at or below the network
 * level, in their shown form, to syslog when a sender is set and enabled.
 */
#include "MonitorHub.h"

#include <core/LogText.h>
#include <core/SyslogSender.h>

namespace lmt::server {

MonitorHub::MonitorHub(QObject* parent) : QObject(parent) {}

void MonitorHub::AddSerialLine(int level, const QString& text) {
    Q_EMIT LineAdded(MonitorKind::Serial, level, text);
}

void MonitorHub::AddNetworkLine(int level, const QString& text) {
    if (syslog_ && syslog_->Enabled() && level <= networkLevel_)
        syslog_->LogMessage(QStringLiteral("NetworkMonitor: ") + Shown(text));
    Q_EMIT LineAdded(MonitorKind::Network, level, text);
}

void MonitorHub::LogMessage(const QString& text) {
    if (syslog_)
        syslog_->LogMessage(text);
}

QString MonitorHub::Shown(const QString& raw) const {
    // Syslog gets the same text a window would show.
    return serviceMode_ ? raw : ConvertLogText(raw);
}

} // namespace lmt::server
