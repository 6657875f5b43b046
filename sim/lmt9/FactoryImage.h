#pragma once

#include <lmt9/MemoryImage.h>

#include <QDate>

#include <cstdint>
#include <vector>

namespace lmt::sim {

// The contents of a limiter as installed in a venue some time ago: settings,
// time slots, the DST table 2004-2035, display texts, owner, upload history,
// a service note, serial number and graduation date. `today` is the device's
// date; the dates in the image are placed relative to it.
void FillFactoryImage(MemoryImage& memory, const QDate& today, uint32_t serialNumber);

// The settings block only (area 1, 0-10), as the limiter's factory defaults.
void FillFactorySettings(MemoryImage& memory);

// An empty log: TOC cleared, event table and sample ring erased, pointers 0.
void ClearLog(MemoryImage& memory);

// The display unit's memory (256 bytes).
std::vector<uint8_t> FactoryDisplayMemory();

} // namespace lmt::sim
