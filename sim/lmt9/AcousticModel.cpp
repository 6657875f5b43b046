/*
 * Codes dB in half-dB steps from 192, so -3 dB gives 186, clamped to 0..255.
 */
#include "AcousticModel.h"

#include <algorithm>
#include <cmath>

namespace lmt::sim {

uint8_t AcousticModel::Code(double db) {
    return uint8_t(std::clamp(192L + std::lround(2 * db), 0L, 255L));
}

} // namespace lmt::sim
