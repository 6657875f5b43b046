#pragma once

#include <QObject>
#include <QString>

namespace lmt::server {

class SyslogSender;

// Which monitor a line belongs to: the serial side ("Data monitor") or the
// clients and discovery ("Network monitor").
enum class MonitorKind { Serial, Network };

// Where every monitor line of the server goes. Producers add lines with a
// level (0 fault or connection event, 1 normal, 2 detailed); windows and the
// headless printer observe LineAdded and filter by their own level. Network
// lines whose level is shown also go to syslog, whether a window shows them
// or not.
class MonitorHub : public QObject {
    Q_OBJECT
public:
    explicit MonitorHub(QObject* parent = nullptr);

    void SetSyslog(SyslogSender* syslog) { syslog_ = syslog; }

    // The network monitor's level decides which network lines reach syslog.
    void SetNetworkLevel(int level) { networkLevel_ = level; }
    int NetworkLevel() const { return networkLevel_; }

    // In service mode lines are shown (and logged) raw instead of converted.
    void SetServiceMode(bool on) { serviceMode_ = on; }
    bool ServiceMode() const { return serviceMode_; }

    void AddSerialLine(int level, const QString& text);
    void AddNetworkLine(int level, const QString& text);

    // A server event for syslog only ("Starting LMT9 server" ...).
    void LogMessage(const QString& text);

    // The text a window shows for a raw line: raw in service mode, else
    // translated by ConvertLogText.
    QString Shown(const QString& raw) const;

Q_SIGNALS:
    void LineAdded(lmt::server::MonitorKind kind, int level, const QString& raw);

private:
    SyslogSender* syslog_ = nullptr;
    int networkLevel_ = 1;
    bool serviceMode_ = false;
};

} // namespace lmt::server
