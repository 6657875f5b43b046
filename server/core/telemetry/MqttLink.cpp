/*
 * Runs one libmosquitto client on its own std::thread. Start configures the handle and launches
 * Run, which connects and drives the library's loop. After each failure, Run reports the reason
 * through a queued ConnectionFailed and waits out a doubling pause. Stop sets closing_ under
 * mutex_, wakes that pause and joins the thread. The library's callbacks run on that thread and
 * touch only atomics, plus refusal_ under mutex_; every signal is posted to the owner's thread.
 */
#include "MqttLink.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

namespace lmt::server {

namespace {
void InitLibrary() {
    // call_once sets the library up at most once, however many links start.
    static std::once_flag once;
    std::call_once(once, [] {
        mosquitto_lib_init();
        // The library writes to its socket without MSG_NOSIGNAL: a broker
        // that closes the connection must not end the program.
        std::signal(SIGPIPE, SIG_IGN);
    });
}

QString ErrorText(int rc, int savedErrno) {
    // MOSQ_ERR_ERRNO means the cause is a system error, so errno's text says more than the
    // library's generic one.
    if (rc == MOSQ_ERR_ERRNO && savedErrno != 0)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}
} // namespace

MqttLink::MqttLink(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

MqttLink::~MqttLink() {
    // With a zero timeout, the network loop ends right after its next pass once closing is
    // flagged; the handle is freed only after the thread has been joined.
    Stop({}, {}, 0);
    if (mosq_)
        mosquitto_destroy(mosq_);
}

bool MqttLink::Start(QString* problem) {
    // Each failure frees the half-built handle, so a later Start builds a fresh one instead of
    // being refused by the mosq_ check.
    auto fail = [&](const QString& why) {
        if (problem)
            *problem = why;
        if (mosq_) {
            mosquitto_destroy(mosq_);
            mosq_ = nullptr;
        }
        return false;
    };
    if (mosq_ || !options_.broker.Valid())
        return fail(QStringLiteral("no broker"));
    InitLibrary();
    // Clean session is on, and this is passed as userdata, which the static callbacks cast back.
    mosq_ = mosquitto_new(options_.clientId.toUtf8().constData(), true, this);
    if (!mosq_)
        return fail(QStringLiteral("the MQTT library could not start"));
    // Publish runs on the owner's thread while the loop runs on thread_, so the library is told it
    // is used from more than one thread.
    mosquitto_threaded_set(mosq_, true);
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq_, &MqttLink::OnConnect);
    mosquitto_disconnect_callback_set(mosq_, &MqttLink::OnDisconnect);
    if (!options_.user.isEmpty() &&
        mosquitto_username_pw_set(mosq_, options_.user.toUtf8().constData(),
                                  options_.password.isEmpty()
                                      ? nullptr
                                      : options_.password.toUtf8().constData()) != MOSQ_ERR_SUCCESS)
        return fail(QStringLiteral("MqttUser or MqttPassword refused"));
    // The broker publishes the will with QoS 1 and retains it.
    if (!options_.willTopic.isEmpty() &&
        mosquitto_will_set(mosq_, options_.willTopic.toUtf8().constData(),
                           int(options_.willPayload.size()), options_.willPayload.constData(), 1,
                           true) != MOSQ_ERR_SUCCESS)
        return fail(QStringLiteral("the last will was refused"));
    if (options_.broker.tls) {
        int rc = MOSQ_ERR_SUCCESS;
        // Without a CA file, the operating system's certificate store verifies the broker. A given
        // file must be readable before it is handed to the library.
        if (options_.caFile.isEmpty()) {
            rc = mosquitto_int_option(mosq_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        } else {
            if (!QFileInfo(options_.caFile).isReadable())
                return fail(QStringLiteral("MqttCaFile %1 cannot be read").arg(options_.caFile));
            rc = mosquitto_tls_set(mosq_, QFile::encodeName(options_.caFile).constData(), nullptr,
                                   nullptr, nullptr, nullptr);
        }
        if (rc != MOSQ_ERR_SUCCESS)
            return fail(QStringLiteral("TLS: ") + QString::fromUtf8(mosquitto_strerror(rc)));
    }
    // closing_ is cleared before the thread starts, so Run enters its loop.
    closing_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

bool MqttLink::Publish(const QString& topic, const QByteArray& payload, int qos, bool retain) {
    // Returns false without queuing while the handle is missing, the link is down, or Stop has
    // begun. No message id is asked for.
    if (!mosq_ || !connected_ || closing_)
        return false;
    return mosquitto_publish(mosq_, nullptr, topic.toUtf8().constData(), int(payload.size()),
                             payload.constData(), qos, retain) == MOSQ_ERR_SUCCESS;
}

void MqttLink::Stop(const QString& topic, const QByteArray& payload, int timeoutMs) {
    // Returns at once when Run never started or the thread was already joined.
    if (!thread_.joinable())
        return;
    // The last message goes out retained at QoS 1 before the disconnect is requested, so Run's
    // loop can still write both.
    if (connected_ && !closing_) {
        if (!topic.isEmpty())
            mosquitto_publish(mosq_, nullptr, topic.toUtf8().constData(), int(payload.size()),
                              payload.constData(), 1, true);
        mosquitto_disconnect(mosq_);
    }
    {
        // closing_ is set under mutex_, so Pause cannot check its predicate and then miss the
        // notification.
        std::lock_guard lock(mutex_);
        closeDeadlineMs_ = timeoutMs;
        closing_ = true;
    }
    wake_.notify_all();
    thread_.join();
    connected_ = false;
}

bool MqttLink::Pause(int ms) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return closing_.load(); });
    return !closing_;
}

// Runs on the network thread inside mosquitto_loop. A nonzero rc is the broker's CONNACK refusal,
// kept for Run to report after the round ends.
void MqttLink::OnConnect(struct mosquitto*, void* self, int rc) {
    auto* link = static_cast<MqttLink*>(self);
    if (rc != 0) {
        std::lock_guard lock(link->mutex_);
        link->refusal_ = QString::fromUtf8(mosquitto_connack_string(rc));
        return;
    }
    link->connected_ = true;
    // Queued, so Connected arrives on the thread the link object belongs to.
    QMetaObject::invokeMethod(
        link, [link] { Q_EMIT link->Connected(); }, Qt::QueuedConnection);
}

void MqttLink::OnDisconnect(struct mosquitto*, void* self, int) {
    static_cast<MqttLink*>(self)->connected_ = false;
}

void MqttLink::Run() {
    const QByteArray host = options_.broker.host.toUtf8();
    int delayMs = options_.firstRetryMs;
    while (!closing_) {
        {
            std::lock_guard lock(mutex_);
            refusal_.clear();
        }
        bool wasConnected = false;
        int rc = mosquitto_connect_async(mosq_, host.constData(), options_.broker.port,
                                         options_.keepAliveSeconds);
        // errno is saved at once because later calls may overwrite it.
        int savedErrno = errno;
        if (rc == MOSQ_ERR_SUCCESS) {
            QElapsedTimer closingFor;
            for (;;) {
                // Each pass waits at most 500 ms, so a set closing_ is seen within about half a
                // second.
                rc = mosquitto_loop(mosq_, 500, 1);
                savedErrno = errno;
                // Remembers whether this round was ever connected, so the backoff can start over.
                wasConnected = wasConnected || connected_;
                if (rc != MOSQ_ERR_SUCCESS)
                    break;
                if (closing_) {
                    // The goodbye gets its time to be written, no more.
                    if (!closingFor.isValid())
                        closingFor.start();
                    // Once closing, the loop keeps running until the disconnect has gone through
                    // or closeDeadlineMs_ has passed.
                    if (!connected_ || closingFor.elapsed() >= closeDeadlineMs_)
                        break;
                }
            }
        }
        connected_ = false;
        if (closing_)
            break;
        QString reason;
        {
            std::lock_guard lock(mutex_);
            reason = refusal_;
        }
        if (reason.isEmpty())
            reason = ErrorText(rc, savedErrno);
        // With the defaults the pauses are 1000, 2000, 4000, 8000 and 16000 ms, then 30000 ms each
        // time. A round that had been connected waits 1000 again.
        if (wasConnected)
            delayMs = options_.firstRetryMs;
        const int waitMs = delayMs;
        QMetaObject::invokeMethod(
            this,
            [this, reason, wasConnected, waitMs] {
                Q_EMIT ConnectionFailed(reason, wasConnected, waitMs);
            },
            Qt::QueuedConnection);
        delayMs = std::min(delayMs * 2, options_.maxRetryMs);
        // Pause returns false when Stop wakes it, which ends the loop without another try.
        if (!Pause(waitMs))
            break;
    }
}

} // namespace lmt::server
