/*
 * Checks how update requests are built (each kind's path and query, the base address, the proxy
 * and the padded proxy address the settings keep) and two helpers beside them: the daily check
 * moment and each program's reaction to a failure.
 */
#include <core/CheckMoment.h>
#include <core/FailureReactions.h>
#include <core/ProxySetting.h>
#include <core/UpdateRequests.h>

#include <gtest/gtest.h>

using namespace lmt::update;

TEST(UpdateRequests, PathsAndQueries) {
    // The limiter firmware whose high, low and build become the CurrentVersion fields below.
    const LimiterFirmware fw{2, 1, 7, 0};
    struct Row {
        QString path;
        const char* expected;
    } rows[] = {
        {ServerCheckPath(), "/Updates/LMT9/Server/software.php?CheckForUpdates=TRUE"
                            "&CurrentVersionHigh=1&CurrentVersionLow=0&CurrentVersionBuild=2"},
        {FirmwareCheckPath(fw, 12345),
         "/Updates/LMT9/Firmware/software.php?CheckForUpdates=TRUE&CurrentVersionHigh=2"
         "&CurrentVersionLow=1&CurrentVersionBuild=7&Info=MTIzNDU=&Info1=VjIuMSBCIDcgcyAw"},
        {FirmwareCheckPath(fw, std::nullopt),
         "/Updates/LMT9/Firmware/software.php?CheckForUpdates=TRUE&CurrentVersionHigh=2"
         "&CurrentVersionLow=1&CurrentVersionBuild=7"},
        {LatestFirmwarePath(std::nullopt, fw),
         "/Updates/LMT9/Firmware/software.php?GetLatestVersion=TRUE"},
        {LatestFirmwareVersionPath(), "/Updates/LMT9/Firmware/software.php?GetLatestVersion=TRUE"},
        {LatestServerVersionPath(), "/Updates/LMT9/Server/software.php?GetLatestVersion=TRUE"},
        {ClientWhatsNewPath(3), "/Updates/LMT9/Client/software.php?ShowWhatsNew=TRUE"
                                "&CurrentVersionHigh=1&CurrentVersionLow=0&CurrentVersionBuild=3"
                                "&Lang=3"},
        {NewSerialPath(fw), "/Updates/LMT9/Firmware/software.php?RequestNewSerial=TRUE"
                            "&CurrentVersionHigh=2&CurrentVersionLow=1&CurrentVersionBuild=7"},
        {ConfigCheckPath(true), "/Updates/LMT67/software.php?version_h=4&version_l=0"
                                "&version_b=4&lang=nl"},
        {ConfigCheckPath(false), "/Updates/LMT67/software.php?version_h=4&version_l=0"
                                 "&version_b=4&lang=en"}};
    // Client and Server paths send their program's own version, Firmware paths the limiter's; a
    // serial, when given, adds Info and Info1, and LatestFirmwarePath gives the same path as
    // LatestFirmwareVersionPath here.
    for (const Row& r : rows)
        EXPECT_EQ(r.path, QString::fromLatin1(r.expected));
}

TEST(UpdateRequests, BaseUrlSettingKeepsAMirrorFolderAndRefusesOthers) {
    // An empty setting falls back to the built-in host.
    EXPECT_EQ(UpdateBaseUrl("")->host(), QString("updates.lumor.nl"));
    // A mirror's folder is kept in front of every request path.
    const QUrl mirror = *UpdateBaseUrl("https://mirror.example/lumor/");
    EXPECT_EQ(
        RequestUrl(mirror, ExternalAddressPath()).toString(),
        QString("https://mirror.example/lumor/Updates/LMT9/Server/software.php?RequestIP=TRUE"));
    // Base64's + / = travel as they are.
    EXPECT_EQ(RequestUrl(*UpdateBaseUrl("http://127.0.0.1:8080"), "/a?Info=+/8=").toString(),
              QString("http://127.0.0.1:8080/a?Info=+/8="));
    // Refused: a non-web scheme, no scheme, no host, and a base that carries a query.
    for (const char* bad : {"ftp://host", "updates.lumor.nl", "http://", "http://h/?q=1"})
        EXPECT_FALSE(UpdateBaseUrl(bad)) << bad;
}

TEST(UpdateRequests, ProxyFromPaddedSettings) {
    // Spaces inside the stored address are dropped: " 10. 0.  0.  1" becomes 10.0.0.1.
    const QNetworkProxy p = ProxyFromSettings("TRUE", " 10. 0.  0.  1", "3128");
    EXPECT_EQ(p.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(p.hostName(), QString("10.0.0.1"));
    EXPECT_EQ(p.port(), 3128);
    // A port of 0 falls back to 80.
    EXPECT_EQ(ProxyFromSettings("TRUE", "192.168.  1. 20", "0").port(), 80);
    EXPECT_EQ(ProxyFromSettings("FALSE", "10.0.0.1", "80").type(), QNetworkProxy::NoProxy);
    // Proxy switched off, an address of 0, or an all-empty mask each give no proxy.
    EXPECT_EQ(ProxyFromSettings("TRUE", "0", "80").type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(ProxyFromSettings("TRUE", "   .   .   .   ", "80").type(), QNetworkProxy::NoProxy);
}

TEST(UpdateRequests, TypedProxyAddressKeptPaddedAndReadBack) {
    const struct {
        const char* typed;
        const char* kept;
        const char* readBack; // what the window shows when it opens again
    } cases[] = {
        {"127.0.0.1", "127.0  .0  .1  ", "127.0.0.1"},
        {"192.168.1.20", "192.168.1  .20 ", "192.168.1.20"},
        {"10.0", "10 .0  .   .   ", "10.0.."},
        {"", "   .   .   .   ", "..."},
    };
    // The kept form pads each part to three characters and fills missing parts; reading back only
    // strips spaces, so missing parts stay empty: "10.0" reads back as "10.0..".
    for (const auto& c : cases) {
        EXPECT_EQ(ProxyMaskedAddress(c.typed), QString(c.kept)) << c.typed;
        EXPECT_EQ(ProxyHost(c.kept), QString(c.readBack)) << c.typed;
    }
}

TEST(CheckMoment, FiresOnceAndMovesOneMinuteEarlier) {
    // A moment of 0:00 is due at midnight; once it fires it moves one minute earlier, wrapping to
    // 23:59.
    CheckMoment m(0, 0);
    // Before firing, 23:59 is not due: only the set minute matches.
    EXPECT_FALSE(m.Due(QTime(23, 59)));
    EXPECT_TRUE(m.Due(QTime(0, 0, 0, 100)));
    EXPECT_EQ(m.Hour() * 100 + m.Minute(), 2359);
    // The same minute's later ticks no longer match.
    EXPECT_FALSE(m.Due(QTime(0, 0, 30)));
    // The new moment 23:59 fires next and moves on to 23:58.
    EXPECT_TRUE(m.Due(QTime(23, 59, 10)));
    EXPECT_EQ(m.Hour() * 100 + m.Minute(), 2358);
    CheckMoment n(10, 0);
    // 10:00 moves to 9:59, the hour dropping with the minute.
    EXPECT_TRUE(n.Due(QTime(10, 0)));
    EXPECT_EQ(n.Hour() * 100 + n.Minute(), 959);
}

// Each request kind words the same reason its own way: Client a Dutch box, Server only a monitor
// line, a file download both line and box, a new serial a second box, Config the reason alone.
TEST(FailureReactions, EachProgramReactsItsOwnWay) {
    EXPECT_EQ(ReactionToFailure(Request::ClientCheck, "x", lmt::Dutch).boxText,
              QString("Kan de informatie niet van internet ophalen\rMelding: x"));
    EXPECT_EQ(ReactionToFailure(Request::ServerCheck, "x").monitorLine,
              QString("Unable to check for updates: x"));
    EXPECT_TRUE(ReactionToFailure(Request::ServerCheck, "x").boxText.isEmpty());
    const FailureReaction file = ReactionToFailure(Request::FirmwareFile, "x");
    EXPECT_EQ(file.monitorLine, QString("Unable to download the file: x"));
    EXPECT_EQ(file.boxText, QString("Downloading failed!\rx"));
    EXPECT_EQ(ReactionToFailure(Request::NewSerial, "x").secondBoxText,
              QString("Unable to get a serialnumber!"));
    EXPECT_EQ(ReactionToFailure(Request::ConfigCheck, "x").boxText, QString("x"));
}
