// The telemetry's watch of the limiter, above the serial engine, against a
// fake limiter that answers like the real one: its own status polls reach no
// client, a client's poll spares it one, the limits come at link-up and
// after each re-init, and the marks of the status become events.
#include <core/SerialEngine.h>
#include <core/SerialNumberService.h>
#include <core/telemetry/LimiterWatch.h>

#include "Frame.h"
#include "Login.h"
#include "Wait.h"
#include <core/MonitorHub.h>
#include <support/FakeSerialLine.h>
#include <support/ManualClock.h>

#include <QMap>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>

using namespace lmt::server;
using lmt::LimiterMessage;

namespace {

QByteArray Wire(const std::vector<uint8_t>& payload) {
    LimiterMessage m;
    m.Length = uint8_t(payload.size());
    for (size_t i = 0; i < payload.size(); ++i)
        m.Data[1 + i] = payload[i];
    lmt::CalculateCRC(m);
    return lmt::EncodeFrame(m);
}

// A limiter on the far end of the fake line: it acknowledges every frame
// and answers the login, the firmware and status requests and the reads and
// writes of its external EEPROM.
class FakeLimiterLine : public lmt::FakeSerialLine {
public:
    QMap<int, uint8_t> area1;                                  // bank 01
    std::array<uint8_t, 7> status{0, 0, 192, 186, 186, 45, 0}; // the next 86
    int statusRequests = 0;
    bool silent = false;

    qint64 Write(const QByteArray& bytes) override {
        const qint64 n = FakeSerialLine::Write(bytes);
        std::vector<lmt::FrameEvent> events;
        reader_.Feed(bytes, events);
        for (const lmt::FrameEvent& e : events)
            if (e.kind == lmt::FrameEvent::Kind::Frame && !silent)
                QTimer::singleShot(0, this, [this, m = e.message] { Answer(m); });
        return n;
    }

private:
    void Answer(const LimiterMessage& m) {
        if (!IsOpen())
            return;
        Feed(QByteArray(1, char(0xF9)));
        switch (m.Command()) {
        case 0x8B:
            Feed(Wire({0x8C, 0x12, 0x34}));
            break;
        case 0x8D:
            Feed(Wire({0x8A}));
            break;
        case 0x83:
            Feed(Wire({0x84, 2, 1, 7, 0}));
            break;
        case 0x85:
            ++statusRequests;
            Feed(Wire({0x86, status[0], status[1], status[2], status[3], status[4], status[5],
                       status[6]}));
            break;
        case 0x88: {
            if (m.Data[3] != 0x01)
                break;
            const int address = m.Data[4] << 8 | m.Data[5];
            std::vector<uint8_t> answer{0x89, m.Data[2], m.Data[3], m.Data[4], m.Data[5]};
            for (int i = 0; i < m.Data[2]; ++i)
                answer.push_back(area1.value(address + i, 0xFF));
            Feed(Wire(answer));
            break;
        }
        case 0x87:
            for (int i = 0; i < m.Data[2]; ++i)
                area1[(m.Data[4] << 8 | m.Data[5]) + i] = m.Data[6 + i];
            break;
        default:
            break;
        }
    }

    lmt::FrameReader reader_;
};

struct RelayedSink : ClientSink {
    QList<LimiterMessage> all;
    QList<QPair<LimiterMessage, ClientId>> one;
    void SendToNetworkClients(const LimiterMessage& m) override { all << m; }
    void SendToNetworkClient(const LimiterMessage& m, ClientId c) override {
        one << qMakePair(m, c);
    }
    void SendToNetworkClientsProtocol(const QString&) override {}
    int Count(uint8_t command) const {
        return int(std::count_if(all.begin(), all.end(),
                                 [&](const LimiterMessage& m) { return m.Command() == command; }));
    }
};

EngineTiming Fast() {
    EngineTiming t;
    t.ackWaitMs = 40;
    t.byteGapMs = 30;
    t.aliveMs = 600000;
    t.statusMs = 40;
    t.searchStartMs = 1;
    t.searchIntervalMs = 5;
    t.dispatchRetryMs = 10;
    t.portRetryMs = 30;
    return t;
}

// Every day 08:00 (0 dB), 19:00 (-5 dB), 23:00 (-10 dB), threshold 100.
void PutWeek(QMap<int, uint8_t>& area1) {
    const uint8_t first[] = {100, 192, 0, 74, 186, 132};
    for (int i = 0; i < 6; ++i)
        area1[i] = first[i];
    for (int k = 0; k < 7; ++k) {
        const uint8_t times[] = {8, 0, 19, 0, 23, 0, 0, 0};
        const uint8_t atts[] = {0, 5, 10, 0};
        for (int i = 0; i < 8; ++i)
            area1[0x100 + 8 * k + i] = times[i];
        for (int i = 0; i < 4; ++i)
            area1[0x138 + 4 * k + i] = atts[i];
    }
    // The serial number 100234 and the byte after it.
    area1[0x23E7] = 0x01;
    area1[0x23E8] = 0x87;
    area1[0x23E9] = 0x8A;
}

struct WatchRig {
    FakeLimiterLine line;
    MonitorHub monitors;
    RelayedSink sink;
    SerialEngine engine{line, monitors, Fast()};
    SerialNumberService serials{engine};
    // Wednesday 1 January 2025, 20:00: slot 2 (-5 dB) runs.
    lmt::ManualClock clock{QDateTime(QDate(2025, 1, 1), QTime(20, 0))};
    LimiterWatch watch{engine, serials, clock, 1};
    QList<TelemetryEvent> events;
    QList<LevelReading> levels;

    WatchRig() {
        PutWeek(line.area1);
        engine.SetClientSink(&sink);
        engine.SetPortList({"A"});
        QObject::connect(&watch, &LimiterWatch::EventOccurred,
                         [this](const TelemetryEvent& e) { events << e; });
        QObject::connect(&watch, &LimiterWatch::LevelReported,
                         [this](const LevelReading& r) { levels << r; });
    }
    void Start() {
        watch.Start();
        ASSERT_TRUE(engine.OpenFirstPort());
        engine.Start();
        ASSERT_TRUE(lmt::WaitForSignal(&engine, &SerialEngine::LinkStateChanged, 3000, [this] {
            return engine.State() == LinkState::ConnectedToLimiter;
        }));
    }
    bool WaitFor(const std::function<bool()>& check, int ms = 4000) {
        QTimer tick;
        tick.start(10);
        return lmt::WaitForSignal(&tick, &QTimer::timeout, ms, check);
    }
    // A client's frame line, queued as the client hub queues it.
    void ClientSends(std::initializer_list<uint8_t> payload, ClientId client = 7) {
        const LimiterMessage m = LimiterMessage::Make(payload);
        const Origin origin = m.Command() == 0x81 ? Origin::Server : Origin::Client;
        const int slot = engine.FindFreeTXMessageSlot(origin);
        ASSERT_NE(slot, NoSlot);
        engine.CommitTxSlot(slot, m, origin, client);
    }
    int EventCount(const QString& type) const {
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const TelemetryEvent& e) { return e.type == type; }));
    }
};

} // namespace

TEST(TelemetryWatch, OwnPollsReachNoClientWhileAClientsPollReachesAll) {
    WatchRig rig;
    rig.Start();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.levels.size() >= 2; }));
    EXPECT_GE(rig.line.statusRequests, 2);
    EXPECT_EQ(rig.sink.Count(0x86), 0); // the server's own reports stay in the server
    EXPECT_EQ(rig.levels.last().LevelDbA(), 95);

    rig.ClientSends({0x85});
    ASSERT_TRUE(rig.WaitFor([&] { return rig.sink.Count(0x86) == 1; }));
    // The client's report is a report for the watch too.
    EXPECT_EQ(rig.levels.size(), rig.line.statusRequests);
}

TEST(TelemetryWatch, AClientThatPollsSparesTheServersOwnPoll) {
    WatchRig rig;
    rig.Start();
    ASSERT_TRUE(rig.WaitFor([&] { return !rig.levels.isEmpty(); }));
    const int own = rig.line.statusRequests;
    // A client polling every 400 ms, for three of the watch's periods.
    QTimer client;
    client.start(400);
    QObject::connect(&client, &QTimer::timeout, [&] { rig.ClientSends({0x85}); });
    ASSERT_TRUE(rig.WaitFor([&] { return rig.sink.Count(0x86) >= 8; }, 6000));
    client.stop();
    // At most the poll that was due when the client began.
    EXPECT_LE(rig.line.statusRequests - own - rig.sink.Count(0x86), 1);
}

TEST(TelemetryWatch, LimitsAtLinkUpAndAgainAfterEveryReInit) {
    WatchRig rig;
    QList<VenueState> states;
    QObject::connect(&rig.watch, &LimiterWatch::StateChanged,
                     [&](const VenueState& s) { states << s; });
    rig.Start();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.watch.State().limit.has_value(); }));
    const VenueState& s = rig.watch.State();
    EXPECT_TRUE(s.linkUp);
    EXPECT_EQ(s.port, "A");
    EXPECT_EQ(s.thresholdDbA, 100);
    EXPECT_EQ(s.limit->dbA, 95);
    EXPECT_EQ(s.limit->slot, 2);
    ASSERT_TRUE(rig.WaitFor([&] { return s.serial.has_value() && !s.firmware.isEmpty(); }));
    EXPECT_EQ(*s.serial, 100234u);
    EXPECT_EQ(s.firmware, "2.1 bld 7");
    // None of the server's reads reached a client.
    EXPECT_TRUE(rig.sink.one.isEmpty());
    EXPECT_EQ(rig.EventCount("link_found"), 1);

    // A client writes a new threshold; only the re-init makes it the limit.
    rig.ClientSends({0x87, 1, 1, 0, 0, 90});
    ASSERT_TRUE(rig.WaitFor([&] { return rig.line.area1[0] == 90; }));
    EXPECT_EQ(rig.watch.State().thresholdDbA, 100);
    rig.ClientSends({0x81});
    ASSERT_TRUE(rig.WaitFor([&] { return rig.watch.State().thresholdDbA == 90; }));
    EXPECT_EQ(rig.watch.State().limit->dbA, 85);
    ASSERT_EQ(rig.EventCount("settings_written"), 1);
    const auto written =
        std::find_if(rig.events.begin(), rig.events.end(),
                     [](const TelemetryEvent& e) { return e.type == "settings_written"; });
    EXPECT_EQ(written->details.value("writes").toInt(), 1);
}

TEST(TelemetryWatch, StatusMarksBecomeEventsOnceEach) {
    WatchRig rig;
    rig.Start();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.watch.State().limit.has_value(); }));
    // Over the limit and sanctioned, for two reports.
    rig.line.status = {0, 0, 180, 186, 186, 55, 0x01};
    ASSERT_TRUE(rig.WaitFor([&] { return rig.EventCount("sanction_start") == 1; }));
    const int before = rig.levels.size();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.levels.size() >= before + 1; }));
    EXPECT_EQ(rig.EventCount("sanction_start"), 1);
    const auto start =
        std::find_if(rig.events.begin(), rig.events.end(),
                     [](const TelemetryEvent& e) { return e.type == "sanction_start"; });
    EXPECT_EQ(start->details.value("level_dba").toInt(), 105);
    EXPECT_EQ(start->details.value("limit_dba").toInt(), 95);
    EXPECT_DOUBLE_EQ(rig.levels.last().AttenuationDb(), 6.0);

    // The cover opens (a latched mute), the sanction ends.
    rig.line.status = {0x40, 0, 192, 186, 186, 40, 0};
    ASSERT_TRUE(rig.WaitFor([&] { return rig.EventCount("sanction_end") == 1; }));
    EXPECT_EQ(rig.EventCount("cover_opened"), 1);
    EXPECT_TRUE(rig.levels.last().muted);
    // Closed again: the mute stays until a report says all is well.
    rig.line.status = {0, 0x01, 192, 186, 186, 40, 0}; // configuration invalid
    const int n = rig.levels.size();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.levels.size() > n; }));
    EXPECT_TRUE(rig.levels.last().muted);
    rig.line.status = {0, 0, 192, 186, 186, 40, 0};
    ASSERT_TRUE(rig.WaitFor([&] { return !rig.levels.last().muted; }));
    EXPECT_EQ(rig.watch.Counters().sanctions, 1u);
    EXPECT_EQ(rig.watch.Counters().coverOpenings, 1u);
}

TEST(TelemetryWatch, ALostLinkIsAnEventAndForgetsTheReading) {
    WatchRig rig;
    rig.Start();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.watch.Level().has_value(); }));
    rig.line.silent = true;
    ASSERT_TRUE(rig.WaitFor([&] { return rig.EventCount("link_lost") == 1; }));
    EXPECT_FALSE(rig.watch.State().linkUp);
    EXPECT_FALSE(rig.watch.Level().has_value());
    EXPECT_FALSE(rig.watch.State().limit.has_value());
    EXPECT_GE(rig.watch.Counters().relayRetries, 2u);
    // Found again: the limits are read again.
    rig.line.silent = false;
    ASSERT_TRUE(rig.WaitFor([&] { return rig.EventCount("link_found") == 2; }, 6000));
    ASSERT_TRUE(rig.WaitFor([&] { return rig.watch.State().limit.has_value(); }));
}
