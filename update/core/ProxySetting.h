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

} // namespace lmt::update
