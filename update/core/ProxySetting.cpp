/*
 * Converts between the blank-padded proxy address the settings file stores and a plain host, and
 * builds the HTTP proxy those settings describe.
 */
#include "ProxySetting.h"

#include <QStringList>

namespace lmt::update {

QString ProxyHost(const QString& maskedAddress) {
    QString host = maskedAddress;
    host.remove(u' ');
    return host;
}

QString ProxyMaskedAddress(const QString& typed) {
    QStringList groups = ProxyHost(typed).split(u'.');
    while (groups.size() < 4)
        groups << QString();
    QStringList padded;
    for (qsizetype i = 0; i < 4; ++i)
        padded << groups[i].left(3).leftJustified(3, u' ');
    return padded.join(u'.');
}

QNetworkProxy ProxyFromSettings(const QString& useProxy, const QString& address,
                                const QString& port) {
    const QString host = ProxyHost(address);
    // Only the dots of an empty mask left: no address either.
    QString digits = host;
    digits.remove(u'.');
    if (useProxy != u"TRUE" || host.isEmpty() || host == u"0" || digits.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    bool ok = false;
    const uint p = port.trimmed().toUInt(&ok);
    // An unparsable port, 0, or one above 9999 falls back to 80.
    const quint16 proxyPort = ok && p > 0 && p <= 9999 ? quint16(p) : quint16(80);
    return QNetworkProxy(QNetworkProxy::HttpProxy, host, proxyPort);
}

} // namespace lmt::update
