/*
 * Converts bytes to milliseconds on the line at ten bits a byte, then adds the device's working
 * time.
 */
#include "DuplexLimit.h"

namespace lmt::bench {

double LineMs(int bytes, int baud) {
    return bytes * 10.0 * 1000.0 / baud;
}

double DeviceReadMs(int answerFrameBytes, double workMs, int baud) {
    return LineMs(1 + answerFrameBytes, baud) + workMs;
}

} // namespace lmt::bench
