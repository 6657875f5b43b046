#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace lmt::sim {

// Turns SIGTERM and SIGINT into a Qt signal on the event loop (self-pipe: the
// handler only writes one byte). One instance per process.
class SignalPipe : public QObject {
    Q_OBJECT
public:
    explicit SignalPipe(QObject* parent = nullptr);
    ~SignalPipe() override;

    bool Install();

signals:
    void Terminate(int signal);

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace lmt::sim
