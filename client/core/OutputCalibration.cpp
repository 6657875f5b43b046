/*
 * Computes the steps of the automatic output calibration and the microphone correction as plain
 * functions of readings and codes.
 */
#include <core/OutputCalibration.h>

#include <algorithm>

namespace lmt::client {

CalibrationStep CalibrateOutput(int m, int threshold, uint8_t attenuation,
                                const InstallTimes& times) {
    CalibrationStep s;
    const int reduction = 192 - int(attenuation);
    // Too loud, or the limiter still attenuating: lower the code. m 100, threshold 96, attenuation
    // 190 gives -(2 + 8) = -10.
    if (m > threshold || attenuation < 192) {
        s.write = true;
        s.waitMs = times.adjustedMs;
        if (m < threshold) {
            s.change = -reduction;
            s.finished = attenuation >= 188; // at most 2 dB attenuation
        } else {
            s.change = -(reduction + 2 * (m - threshold));
        }
        return s;
    }
    const int d = threshold - m;
    // d 15 raises by 13 after farMs; d 5 raises by 7 after nearMs; under 3 it is finished without
    // a write.
    if (d >= 11) {
        s = {d * 9 / 10, true, false, times.farMs}; // trunc(d x 0.9)
    } else if (d >= 3) {
        s = {d * 14 / 10, true, false, times.nearMs}; // trunc(2 x d x 0.7)
    } else {
        s.finished = true;
    }
    return s;
}

MicrophoneStep CorrectMicrophone(int limiterReading, int calibratedReading) {
    MicrophoneStep s;
    if (limiterReading == calibratedReading)
        return s;
    // Limiter 95, calibrated 93: diff 4, correction 196, output change 4.
    const int diff = 2 * (limiterReading - calibratedReading);
    s.write = true;
    s.correction = ClampCode(192 + diff);
    s.outputChange = diff;
    return s;
}

uint8_t ClampCode(int code) {
    return uint8_t(std::clamp(code, 0, 255));
}

LevelRange AcceptedLevels(int mode) {
    // Any mode other than 0 gets the calibrated-reading range.
    return mode == 0 ? LevelRange{70, 120} : LevelRange{50, 140};
}

bool LevelAccepted(int mode, int dbA) {
    const LevelRange r = AcceptedLevels(mode);
    return dbA >= r.low && dbA <= r.high;
}

} // namespace lmt::client
