/*
 * Probes for a bootloader by writing one BootProbe byte at Start and one on each tick. It emits
 * Finished(true) as soon as a read chunk contains NACK. It emits Finished(false) once the tick
 * count reaches maxAttempts_. Finish goes through Stop, so reads and ticks that arrive afterwards
 * are ignored.
 */
#include "BootloaderProbe.h"

#include "LimiterMessage.h"
#include "SerialLine.h"

namespace lmt::server {

BootloaderProbe::BootloaderProbe(SerialLine& line, int tickMs, int attempts, QObject* parent)
    : QObject(parent), line_(line), maxAttempts_(attempts) {
    tick_.setInterval(tickMs);
    connect(&tick_, &QTimer::timeout, this, &BootloaderProbe::OnTick);
    connect(&line_, &SerialLine::ReadyRead, this, &BootloaderProbe::OnReadyRead);
}

void BootloaderProbe::Start() {
    running_ = true;
    attempts_ = 0;
    // Discards bytes already waiting, so a reply from before the probe cannot count as an answer.
    line_.Clear();
    line_.Write(QByteArray(1, char(BootProbe)));
    tick_.start();
}

void BootloaderProbe::Stop() {
    tick_.stop();
    running_ = false;
}

void BootloaderProbe::OnTick() {
    if (!running_)
        return;
    // Start's write counts as the first attempt. With 15 attempts, bytes go out at start and on
    // ticks 1 to 14, and tick 15 ends the probe without writing.
    if (++attempts_ >= maxAttempts_) {
        Finish(false);
        return;
    }
    line_.Write(QByteArray(1, char(BootProbe)));
}

void BootloaderProbe::OnReadyRead() {
    if (!running_)
        return;
    if (line_.ReadAll().contains(char(NACK)))
        Finish(true);
}

void BootloaderProbe::Finish(bool found) {
    Stop();
    Q_EMIT Finished(found);
}

} // namespace lmt::server
