#pragma once

#include <core/ConfigImage.h>
#include <core/DeviceTable.h>

#include <QByteArray>
#include <QDate>
#include <QString>

// The tool's configuration file: 538 bytes with the slot and bypass tables,
// little-endian, ending in the marker "#LUMOR LMT" and seven zero bytes.
namespace lmt::config {

constexpr int ConfigFileSize = 538;
constexpr int ConfigFileMinimum = 488; // the end of the last bypass period

QByteArray EncodeConfigFile(const ConfigImage& image);
// The file of a download: as EncodeConfigFile, but a time slot that the
// limiter's table holds out of range is written as the table gives it
// (attenuation, hour, minute). The file then records what the limiter holds,
// and loading it names that field instead of reading a changed value.
QByteArray EncodeDownloadedFile(const ConfigImage& image, const DeviceTable& table);
// Replaces the slot and bypass tables from `data` (PrevAttenuation stays).
// Invalid dates become today (start) or tomorrow (end), UTC. Data shorter
// than the last bypass period, or a time slot out of range (an attenuation
// over 20 dB, a start that is no time of day from 00:00 to 24:00), is refused
// with the field named in `error` and changes nothing.
bool DecodeConfigFile(const QByteArray& data, ConfigImage& image, const QDate& todayUtc,
                      QString* error = nullptr);

// Written atomically; false with a reason when it could not be.
bool SaveConfigFile(const QString& path, const ConfigImage& image, QString* error = nullptr);
bool SaveConfigFile(const QString& path, const QByteArray& data, QString* error = nullptr);
// False with a reason when the file could not be read, is too short or holds
// a value out of range.
bool LoadConfigFile(const QString& path, ConfigImage& image, const QDate& todayUtc,
                    QString* error = nullptr);

} // namespace lmt::config
