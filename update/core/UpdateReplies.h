#pragma once

#include <core/UpdateRequests.h>

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace lmt::update {

// Reply markers; whole lines, compared exactly.
inline constexpr char ClientUpdateMarker[] = "Updates available!";
inline constexpr char ServerUpdateMarker[] = "Server updates available!";
inline constexpr char FirmwareUpdateMarker[] = "Firmware updates available!";
inline constexpr char LatestFirmwarePrefix[] = "FWV: ";
inline constexpr char SerialPrefix[] = "Serialnumber: ";
inline constexpr char AddressPrefix[] = "YourIP: ";
inline constexpr char ConfigUpToDateReply[] = "Software up-to-date\n";

// The largest serial number a limiter holds (three bytes); FF FF FF itself
// means "none".
inline constexpr quint32 NoSerialNumber = 0xFFFFFF;

// The reply's lines, split at LF with a CR before it removed. An empty reply
// has no lines; a final line end does not make an empty last line.
QStringList ReplyLines(const QByteArray& reply);

// Whole text (release notes) as shown: UTF-8, Latin-1 when it is not UTF-8.
QString ReplyText(const QByteArray& reply);

// The version on a line "FWV: h.l.b": the characters 6, 8 and 10 each one
// decimal digit; anything else gives 0.0.0 (never newer).
LimiterFirmware LatestFirmwareFromLine(const QString& line);

// The version a "GetLatestVersion" reply names: its first "FWV: " line as
// "h.l.b"; empty when there is none or it names 0.0.0 (nothing known).
QString LatestVersionText(const QByteArray& reply);

// Newer when high, then low, then build is above the limiter's; the fourth
// byte does not count.
bool IsNewerFirmware(const LimiterFirmware& latest, const LimiterFirmware& limiter);

// The number on a line "Serialnumber: N": N a decimal integer, nothing else.
// Lines without the prefix, or whose rest is not an integer, give nothing.
std::optional<qint64> SerialFromLine(const QString& line);
// A number the limiter can hold: 0 up to FF FF FE (FF FF FF means none).
bool FitsSerialNumber(qint64 number);

// The address on a line "YourIP: a.b.c.d": the next 15 characters at most.
std::optional<QString> AddressFromLine(const QString& line);

// lmtconfig's reply: exactly "Software up-to-date" and a line feed.
bool ConfigUpToDate(const QByteArray& reply);

} // namespace lmt::update
