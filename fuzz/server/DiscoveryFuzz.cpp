// The discovery responder on arbitrary datagrams: the first byte of each
// chunk picks the sender, the rest is the datagram. Only the exact request is
// answered, and an address gets at most three ping lines in its second.
#include <core/Discovery.h>
#include <core/MonitorHub.h>

#include <QCoreApplication>
#include <QHash>

#include <cstdlib>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "fuzz_discovery";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App();
    lmt::server::MonitorHub monitors;
    QHash<QString, int> lines;
    QObject::connect(&monitors, &lmt::server::MonitorHub::LineAdded,
                     [&](lmt::server::MonitorKind, int, const QString& text) {
                         Check(text.startsWith(QLatin1String("Pinged")));
                         ++lines[text];
                     });
    lmt::server::Discovery discovery(monitors);
    size_t pos = 0;
    while (pos < size) {
        const QString peer = QStringLiteral("10.0.0.%1").arg(data[pos] % 8);
        const size_t length = pos + 1 < size ? data[pos + 1] % 64 : 0;
        pos += 2;
        const QByteArray datagram(reinterpret_cast<const char*>(data + std::min(pos, size)),
                                  qsizetype(std::min(length, size - std::min(pos, size))));
        pos += length;
        const bool answer = discovery.HandleDatagram(datagram, peer);
        Check(answer == (datagram == "Request for LMT9 server"));
        Check(lines.value(QStringLiteral("Pinged by ") + peer) <=
              lmt::server::Discovery::PingLinesPerSecond);
    }
    return 0;
}
