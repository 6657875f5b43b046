#pragma once

#include <QObject>
#include <QTimer>

namespace lmt {
class SerialLine;
}

namespace lmt::server {

// Looks for the limiter's bootloader on a line already open at 57600 baud:
// writes F0 every tick (200 ms) up to 15 times and listens for FA. Runs on
// signals; reads the line itself while running.
class BootloaderProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int ProbeBaud = 57600;

    BootloaderProbe(SerialLine& line, int tickMs, int attempts, QObject* parent = nullptr);

    void Start();
    void Stop();
    bool Running() const { return running_; }

Q_SIGNALS:
    void Finished(bool found);

private:
    void OnTick();
    void OnReadyRead();
    void Finish(bool found);

    SerialLine& line_;
    QTimer tick_;
    int maxAttempts_;
    int attempts_ = 0;
    bool running_ = false;
};

} // namespace lmt::server
