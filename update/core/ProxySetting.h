#pragma once

#include <QNetworkProxy>
#include <QString>

namespace lmt::update {

// The proxy of lmtclient's [Internet] keys: UseProxy "TRUE" makes the address
// (blanks of the edit mask removed; "0" none) and the port ("0" none, then the
// HTTP default 80) apply. Anything else, or no address: no proxy.
QNetworkProxy ProxyFromSettings(const QString& useProxy, const QString& address,
                                const QString& port);

// The address as the edit mask shows it: blanks out.
QString ProxyHost(const QString& maskedAddress);

// The address as typed ("192.168.1.20") in the form the settings file has
// always kept: four groups, each padded with blanks to three places
// ("192.168.1  .20 "); groups not typed are blanks.
QString ProxyMaskedAddress(const QString& typed);

} // namespace lmt::update
