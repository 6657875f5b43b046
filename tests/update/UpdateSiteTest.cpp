/*
 * Checks the simulated update site's answers through the program's own request builders and reply
 * readers, so both sides agree on paths, markers and fields.
 */
#include <core/UpdateReplies.h>
#include <core/UpdateRequests.h>
#include <updates/UpdateSite.h>

#include <gtest/gtest.h>

using namespace lmt::update;
using lmt::sim::UpdateSite;
using lmt::sim::UpdateSiteOptions;

namespace {
// The base address only shapes the URL; Answer gets its path and query directly, with no network
// involved.
QByteArray Ask(UpdateSite& site, const QString& pathAndQuery) {
    const QUrl url = RequestUrl(*UpdateBaseUrl("http://127.0.0.1:1"), pathAndQuery);
    return site.Answer(url.path(), QUrlQuery(url)).body;
}
} // namespace

TEST(UpdateSite, AnnouncesWhatItIsToldAndOurRepliesReadIt) {
    UpdateSiteOptions o;
    o.clientUpdate = true;
    o.latestFirmware = "2.1.9";
    o.nextSerial = 4242;
    UpdateSite site(o);
    EXPECT_TRUE(
        ReplyLines(Ask(site, ClientCheckPath({"a", "b", "c"}))).contains(ClientUpdateMarker));
    EXPECT_FALSE(ReplyLines(Ask(site, ServerCheckPath())).contains(ServerUpdateMarker));
    // Firmware 2.1.7 is older than the announced 2.1.9, so an update is marked; 2.1.9 itself gets
    // none.
    EXPECT_TRUE(
        ReplyLines(Ask(site, FirmwareCheckPath({2, 1, 7, 0}, 12))).contains(FirmwareUpdateMarker));
    EXPECT_FALSE(
        ReplyLines(Ask(site, FirmwareCheckPath({2, 1, 9, 0}, 12))).contains(FirmwareUpdateMarker));
    const LimiterFirmware latest =
        LatestFirmwareFromLine(ReplyLines(Ask(site, LatestFirmwarePath({}, {}))).value(0));
    EXPECT_TRUE(IsNewerFirmware(latest, {2, 1, 8, 0}));
    // Each serial request takes the next number, starting at nextSerial.
    EXPECT_EQ(SerialFromLine(ReplyLines(Ask(site, NewSerialPath({}))).value(0)), 4242);
    EXPECT_EQ(SerialFromLine(ReplyLines(Ask(site, NewSerialPath({}))).value(0)), 4243);
    EXPECT_EQ(AddressFromLine(ReplyLines(Ask(site, ExternalAddressPath())).value(0)),
              QString("203.0.113.7"));
    EXPECT_TRUE(ConfigUpToDate(Ask(site, ConfigCheckPath(false))));
}
