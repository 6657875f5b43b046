// The send path: request payloads, frame lines with stuffing, the status poll,
// and disconnecting while the server is still busy.

#include "ClientRig.h"

#include <core/RequestQueue.h>

#include <Frame.h>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ClientRig;
using lmt::test::FakeLimiter;

namespace {

std::vector<uint8_t> Payload(const LimiterMessage& m) {
    return std::vector<uint8_t>(m.Data.begin() + 1, m.Data.begin() + 1 + m.Length);
}

TEST(Requests, ReadPayloadsAddressEveryArea) {
    struct Row {
        uint8_t area;
        int32_t address;
        uint8_t count;
        std::vector<uint8_t> payload;
    } rows[] = {
        {1, 0x12345, 8, {0x88, 0x08, 0x02, 0x23, 0x45}},
        {2, 0, 7, {0x88, 0x07, 0x05, 0x00, 0x00}},
        {0, 32, 3, {0x88, 0x03, 0x00, 0x00, 0x20}},
        {1, 0x23E7, 3, {0x88, 0x03, 0x01, 0x23, 0xE7}},
        {1, 0x3FFFF, 1, {0x88, 0x01, 0x04, 0xFF, 0xFF}},
    };
    for (const Row& r : rows) {
        const auto m = MakeReadRequest(r.area, r.address, r.count, false);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(Payload(*m), r.payload) << std::hex << r.address;
        EXPECT_TRUE(CheckCRC(*m));
    }
    EXPECT_EQ(Payload(*MakeReadRequest(0, 1, 6, true)),
              (std::vector<uint8_t>{0x9B, 0x06, 0x00, 0x00, 0x01}));
}

TEST(Requests, WritePayloadCarriesTheBytes) {
    const uint8_t data[] = {64};
    const auto m = MakeWriteRequest(1, 3, data, 1, false);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->Length, 6);
    EXPECT_EQ(Payload(*m), (std::vector<uint8_t>{0x87, 0x01, 0x01, 0x00, 0x03, 0x40}));
}

TEST(Requests, RequestsOutsideTheMemoryMapAreNotMade) {
    const uint8_t data[12] = {};
    EXPECT_FALSE(MakeReadRequest(0, 256, 1, false));
    EXPECT_FALSE(MakeReadRequest(2, 300, 1, false));
    EXPECT_FALSE(MakeReadRequest(1, 0x40000, 1, false));
    EXPECT_FALSE(MakeReadRequest(1, -1, 1, false));
    EXPECT_FALSE(MakeReadRequest(3, 0, 1, false));
    EXPECT_FALSE(MakeReadRequest(1, 0, 0, false));
    EXPECT_FALSE(MakeReadRequest(1, 0, 12, false));
    EXPECT_FALSE(MakeReadRequest(1, 0, 1, true)); // the display has area 0 only
    EXPECT_FALSE(MakeWriteRequest(1, 0, data, 12, false));
    EXPECT_TRUE(MakeWriteRequest(1, 0, data, 11, false));
}

TEST(Requests, FrameLinesAreStuffedTokens) {
    EXPECT_EQ(FrameLine(LimiterMessage::Make({0x8A})), QByteArray("$FD $01 $8A $03 $F3 $FF \r\n"));
    LimiterMessage crcFc = LimiterMessage::Make({0x87, 0x01});
    ASSERT_EQ(crcFc.CRC, 0xFC4E);
    EXPECT_TRUE(FrameLine(crcFc).endsWith("$F8 $0C $4E $FF \r\n"));
    const QByteArray withF8 = FrameLine(LimiterMessage::Make({0x87, 0x01, 0x01, 0x00, 0x03, 0xF8}));
    EXPECT_TRUE(withF8.startsWith("$FD $06 $87 $01 $01 $00 $03 $F8 $08 ")) << withF8.constData();
}

TEST(Requests, QueueWritesEachMessageAtOnceAndFreesItsSlot) {
    QList<QByteArray> lines;
    bool connected = true;
    RequestQueue queue([&](const QByteArray& line) {
        if (connected)
            lines << line;
        return connected;
    });
    EXPECT_TRUE(queue.QueueCommand(0x85));
    EXPECT_EQ(queue.FindFreeTXMessageSlot(), 1);
    connected = false;
    EXPECT_FALSE(queue.QueueCommand(0x83));
    EXPECT_EQ(queue.FindFreeTXMessageSlot(), 1); // dropped, not kept for a later connection
    connected = true;
    EXPECT_TRUE(queue.QueueCommand(0x81));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("$FD $01 $81 "));
}

TEST(StatusPoll, WritesOnlyWhatTheStateAllows) {
    ClientRig rig;
    rig.server.greet = false;
    rig.server.answerLogin = false;
    rig.core->Connect(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(rig.server.WaitForConnection());
    rig.server.ClearReceived();
    rig.core->StatusPoll(); // not logged in: nothing
    ASSERT_TRUE(rig.Settle(false));
    EXPECT_EQ(rig.server.Received().size(), 1);

    rig.server.Send("Welcome!");
    rig.server.answerStatus = false;
    ASSERT_TRUE(rig.Settle());
    ASSERT_TRUE(rig.core->LoggedIn());
    rig.server.ClearReceived();
    rig.core->StatusPoll(); // no limiter: only STATUS, the server's link stays quiet
    ASSERT_TRUE(rig.Settle(false));
    EXPECT_EQ(rig.server.Received().first(), QStringLiteral("STATUS"));
    EXPECT_EQ(rig.server.Received().size(), 2);

    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(rig.Settle()); // the start-up requests are through
    rig.server.ClearReceived();
    rig.core->StatusPoll();
    ASSERT_TRUE(rig.Settle(false));
    ASSERT_GE(rig.server.Received().size(), 3);
    EXPECT_EQ(rig.server.Received()[0], QStringLiteral("STATUS"));
    EXPECT_EQ(rig.server.Received()[1], FrameToLine(LimiterMessage::Make({0x85})));
}

TEST(Disconnect, WaitsForTheServersQueueWhileADeviceAnswers) {
    ClientRig rig;
    ASSERT_TRUE(rig.Login());
    ASSERT_TRUE(rig.LimiterAppears());
    rig.server.Send("FDS: $30 $32 ");
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::FreeSlotsChanged, 3000,
                              [&] { return rig.core->ServerBusy(); }));
    QList<bool> busy;
    QObject::connect(rig.core.get(), &ClientCore::BusyWait, [&](bool b) { busy << b; });
    rig.core->Disconnect();
    EXPECT_TRUE(rig.core->SocketConnected());
    EXPECT_TRUE(rig.core->DisconnectPending());
    EXPECT_EQ(busy, QList<bool>{true});
    rig.server.Send("FDS: $32 $32 ");
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::Disconnected, 3000));
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_FALSE(rig.core->SocketConnected());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Connection), QStringLiteral("Not connected"));
    EXPECT_EQ(rig.core->Panel(StatusPanel::Activity), QString());
}

TEST(Disconnect, ReleasesTheCacheAndReturnsToIdle) {
    ClientRig rig;
    FakeLimiter limiter(rig.server);
    ASSERT_TRUE(rig.Login());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::FirmwareInfoArrived, 3000));
    int released = 0;
    QObject::connect(rig.core.get(), &ClientCore::DeviceInfoReleased, [&] { ++released; });
    rig.core->Disconnect();
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(rig.core->Device().Empty());
    EXPECT_EQ(rig.core->Menus(), MenuState{});
    EXPECT_EQ(rig.core->Panel(StatusPanel::Server), QString());
    EXPECT_EQ(rig.core->Panel(StatusPanel::Device), QString());
}

TEST(Connect, FailureShowsTheErrorAndReturnsToIdle) {
    quint16 closedPort;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    ProgramLanguage language;
    ScriptedPrompts prompts;
    ClientCore::Options options;
    options.netPort = closedPort;
    ClientCore core(language, prompts, options);
    core.Connect(QStringLiteral(" 127.0.0.1 "));
    EXPECT_EQ(core.Panel(StatusPanel::Connection), QStringLiteral("Connecting..."));
    ASSERT_TRUE(WaitForSignal(&core, &ClientCore::ConnectFinished, 5000));
    ASSERT_EQ(prompts.Log().size(), 1);
    EXPECT_EQ(prompts.Log()[0].caption, QStringLiteral("Error"));
    EXPECT_FALSE(prompts.Log()[0].text.isEmpty());
    EXPECT_EQ(core.Panel(StatusPanel::Connection), QStringLiteral("Not connected"));
    EXPECT_EQ(core.Menus(), MenuState{});
}

TEST(ServiceMode, CountsReadRequestsAndAnswers) {
    ClientRig rig;
    FakeLimiter limiter(rig.server);
    ASSERT_TRUE(rig.Login());
    ASSERT_TRUE(rig.LimiterAppears());
    ASSERT_TRUE(rig.server.WaitForLine([](const QString& l) { return l.contains("$23 $E7"); }));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.core->TransmitCount(), 0u); // counters stand still outside service mode
    rig.core->SetServiceMode(true);
    QList<std::pair<quint32, quint32>> captions;
    QObject::connect(rig.core.get(), &ClientCore::CountersChanged,
                     [&](quint32 tx, quint32 rx) { captions << std::make_pair(tx, rx); });
    rig.core->GetDataFromEEPROM(0, 1, 6);
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::MemoryAnswerArrived, 3000));
    ASSERT_EQ(captions.size(), 2);
    EXPECT_EQ(captions[0], std::make_pair(1u, 0u));
    EXPECT_EQ(captions[1], std::make_pair(1u, 1u));
}

} // namespace
