// The desktop server shows its telemetry's state under the network
// monitor's lines: off, or the broker and the page's port.
#include "DesktopHarness.h"
#include <ui/MonitorWindow.h>

#include <core/telemetry/Telemetry.h>

using namespace lmt;
using namespace lmt::server;

TEST(TelemetryStatus, TheNetworkMonitorSaysOffWithoutTelemetry) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.windows->NetworkMonitor().StatusText(), "Telemetry: off");
}

TEST(TelemetryStatus, TheNetworkMonitorNamesTheBrokerAndThePagePort) {
    const quint16 broker = lmt::test::FreeTcpPort(); // nobody listens there
    const quint16 page = lmt::test::FreeTcpPort();
    DesktopHarness h(QStringLiteral("[LMT9 server]\nInit=TRUE\n[Network]\nBindToIP1=127.0.0.1\n"
                                    "[Telemetry]\nMqttBroker=mqtt://127.0.0.1:%1\nHttpPort=%2\n")
                         .arg(broker)
                         .arg(page));
    ASSERT_TRUE(h.Start());
    MonitorWindow& monitor = h.windows->NetworkMonitor();
    const QString port = QStringLiteral("page and metrics on port %1").arg(page);
    EXPECT_TRUE(monitor.StatusText().contains(port)) << monitor.StatusText().toStdString();
    // The broker is not there: after the first round the line says so.
    ASSERT_TRUE(lmt::WaitForSignal(&h.server->TelemetryService(), &Telemetry::StatusChanged, 5000,
                                   [&] { return monitor.StatusText().contains("not reached"); }))
        << monitor.StatusText().toStdString();
    EXPECT_TRUE(monitor.StatusText().contains(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker)));
    EXPECT_TRUE(monitor.StatusText().contains(port));
}
