#pragma once

#include <core/MemoryBlock.h>

#include <vector>

namespace lmt::client {

// "Reset LMT status" erases the five upload-history entries with 255: the
// date, the installer number, the marks and the identity (bytes 16 to 195 of
// each entry). Bytes 196 to 199 are left alone: in the last entry they hold
// the limiter's serial number (0x23E7 to 0x23E9).
std::vector<MemoryBlock> HistoryEraseWrites();

} // namespace lmt::client
