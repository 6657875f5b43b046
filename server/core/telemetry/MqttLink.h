#pragma once

#include <core/telemetry/TelemetrySettings.h>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct mosquitto;

namespace lmt::server {

// One connection to an MQTT broker through libmosquitto. The network work
// (name lookup, connect, TLS, keep-alive) runs on a thread of its own, so a
// broker that is slow or away never holds up the event loop; it connects,
// and after a failure or a lost connection tries again with growing pauses.
// Publish is called on the owner's thread and hands the message to that
// thread. The signals arrive on the owner's thread.
class MqttLink : public QObject {
    Q_OBJECT
public:
    struct Options {
        BrokerAddress broker;
        QString user;
        QString password; // never logged
        QString caFile;   // empty: the system's CA store (mqtts)
        QString clientId;
        QString willTopic; // the broker publishes willPayload there when we vanish
        QByteArray willPayload;
        int keepAliveSeconds = 30;
        int firstRetryMs = 1000;
        int maxRetryMs = 30000;
    };

    explicit MqttLink(Options options, QObject* parent = nullptr);
    ~MqttLink() override;

    // Starts connecting. False (with the reason) when the library refused
    // the options; nothing runs then.
    bool Start(QString* problem = nullptr);
    bool IsConnected() const { return connected_; }
    // Hands a message to the broker connection; false while not connected
    // (the message is dropped).
    bool Publish(const QString& topic, const QByteArray& payload, int qos, bool retain);
    // Publishes a last message (when connected and topic is given), leaves
    // the broker cleanly and ends the thread, waiting at most timeoutMs for
    // the goodbye to be written.
    void Stop(const QString& topic = {}, const QByteArray& payload = {}, int timeoutMs = 2000);

Q_SIGNALS:
    void Connected();
    // A try to connect failed, or a connection ended (wasConnected); the
    // next try follows after nextTryMs.
    void ConnectionFailed(const QString& reason, bool wasConnected, int nextTryMs);

private:
    void Run();
    // Waits up to ms, or until Stop; false when stopping.
    bool Pause(int ms);

    static void OnConnect(struct mosquitto*, void* self, int rc);
    static void OnDisconnect(struct mosquitto*, void* self, int rc);

    Options options_;
    struct mosquitto* mosq_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> closing_{false};
    std::atomic<int> closeDeadlineMs_{2000};
    QString refusal_; // the broker's CONNACK refusal of this round (under mutex_)
};

} // namespace lmt::server
