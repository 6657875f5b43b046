#include <core/SerialEngine.h>
#include <core/SerialNumberService.h>

#include "Frame.h"
#include "Login.h"
#include "Wait.h"
#include <core/MonitorHub.h>
#include <support/FakeSerialLine.h>

#include <gtest/gtest.h>

using namespace lmt::server;
using lmt::LimiterMessage;

namespace {

QByteArray Wire(std::initializer_list<uint8_t> payload) {
    return lmt::EncodeFrame(LimiterMessage::Make(payload));
}

const QByteArray kAck(1, char(0xF9));
const QByteArray kNack(1, char(0xFA));

struct FakeSink : ClientSink {
    QList<LimiterMessage> all;
    QList<QPair<LimiterMessage, ClientId>> one;
    QStringList protocol;
    void SendToNetworkClients(const LimiterMessage& m) override { all << m; }
    void SendToNetworkClient(const LimiterMessage& m, ClientId c) override {
        one << qMakePair(m, c);
    }
    void SendToNetworkClientsProtocol(const QString& line) override { protocol << line; }
};

EngineTiming Fast() {
    EngineTiming t;
    t.ackWaitMs = 40;
    t.byteGapMs = 30;
    t.aliveMs = 600000; // alive messages only where a test wants them
    t.statusMs = 40;
    t.searchStartMs = 1;
    t.searchIntervalMs = 5;
    t.dispatchRetryMs = 10;
    t.portRetryMs = 30;
    t.bootProbeTickMs = 10;
    return t;
}

struct EngineRig {
    lmt::FakeSerialLine line;
    MonitorHub monitors;
    FakeSink sink;
    SerialEngine engine;
    SerialNumberService serials{engine};
    QStringList lines; // "LEVEL text" of the serial monitor

    explicit EngineRig(EngineTiming timing = Fast()) : engine(line, monitors, timing) {
        engine.SetClientSink(&sink);
        engine.SetPortList({"A"});
        QObject::connect(&monitors, &MonitorHub::LineAdded,
                         [this](MonitorKind, int level, const QString& text) {
                             lines << QString::number(level) + ' ' + text;
                         });
    }
    void Start() {
        ASSERT_TRUE(engine.OpenFirstPort());
        engine.Start();
    }
    // Waits until the engine has written bytes (it logs every frame it sends).
    bool WaitWritten(const QByteArray& bytes, int ms = 2000) {
        return lmt::WaitForSignal(&monitors, &MonitorHub::LineAdded, ms,
                                  [&] { return line.Written().contains(bytes); });
    }
    bool WaitLine(const QString& text, int ms = 2000) {
        return lmt::WaitForSignal(&monitors, &MonitorHub::LineAdded, ms,
                                  [&] { return lines.contains(text); });
    }
    bool WaitState(LinkState state, int ms = 2000) {
        return lmt::WaitForSignal(&engine, &SerialEngine::LinkStateChanged, ms,
                                  [&] { return engine.State() == state; });
    }
    // Search, login and the alive that brings the link up.
    void BringUp() {
        Start();
        ASSERT_TRUE(WaitWritten(Wire({0x8B})));
        line.Feed(kAck);
        line.TakeWritten();
        line.Feed(Wire({0x8C, 0x12, 0x34}));
        EXPECT_TRUE(line.Written().startsWith(kAck)); // the frame is acknowledged at once
        uint8_t r1 = 0, r2 = 0;
        lmt::ItIsIResult(0x12, 0x34, r1, r2);
        ASSERT_TRUE(WaitWritten(Wire({0x8D, r1, r2})));
        line.Feed(kAck);
        line.TakeWritten();
        line.Feed(Wire({0x8A}));
        ASSERT_EQ(engine.State(), LinkState::ConnectedToLimiter);
    }
    // Up, with the 83 of the connect and the 94 left from the search acknowledged.
    void Connected() {
        BringUp();
        ASSERT_TRUE(WaitWritten(Wire({0x83})));
        line.Feed(kAck);
        ASSERT_TRUE(WaitWritten(Wire({0x94})));
        line.Feed(kAck);
        line.TakeWritten();
    }
    int Count(const QByteArray& bytes) const { return int(line.Written().count(bytes)); }
};

} // namespace

TEST(SerialEngine, SearchLogsInAndTheLinkComesUpWithAFirmwareRequest) {
    EngineRig rig;
    QStringList connected;
    QObject::connect(&rig.engine, &SerialEngine::LinkConnected,
                     [&](const QString& port) { connected << port; });
    rig.BringUp();
    EXPECT_EQ(connected, QStringList({"A"}));
    EXPECT_EQ(rig.engine.LinkStatusText(), "Connected to LMT:A");
    EXPECT_EQ(rig.engine.StatusLine(), "Connected to the LMT9 at port A");
    ASSERT_EQ(rig.sink.all.size(), 1); // the 8A is relayed to all
    EXPECT_EQ(rig.sink.all[0].Command(), 0x8A);
    // The 83 follows at once: it is the next frame on the wire.
    ASSERT_TRUE(rig.WaitWritten(Wire({0x83})));
    EXPECT_EQ(rig.line.Written(), kAck + Wire({0x83}));
    rig.line.Feed(kAck);
    rig.line.Feed(Wire({0x84, 2, 1, 7, 0}));
    EXPECT_EQ(rig.engine.Firmware().build, 7);
    // A second 8A only relays: no second 83.
    rig.line.TakeWritten();
    rig.line.Feed(Wire({0x8A}));
    EXPECT_EQ(connected.size(), 1);
    EXPECT_EQ(rig.sink.all.last().Command(), 0x8A);
}

TEST(SerialEngine, ThreeTransmissionsThenLostThenDisconnectedThenSearching) {
    EngineRig rig;
    rig.BringUp();
    ASSERT_TRUE(rig.WaitWritten(Wire({0x83})));
    rig.line.Feed(kAck);
    rig.line.TakeWritten();

    QStringList status;
    QObject::connect(&rig.engine, &SerialEngine::StatusChanged,
                     [&](const QString& text) { status << text; });
    bool acked = true;
    const quint64 ticket = rig.engine.QueueMessage(LimiterMessage::Make({0x85}), Origin::Client);
    QObject::connect(&rig.engine, &SerialEngine::MessageFinished, [&](quint64 t, bool ok) {
        if (t == ticket)
            acked = ok;
    });
    ASSERT_TRUE(rig.WaitState(LinkState::Lost));
    EXPECT_EQ(rig.Count(Wire({0x85})), 3);
    EXPECT_FALSE(acked);
    EXPECT_TRUE(rig.engine.Indicators().Lit(TrafficIndicators::TXFault));
    EXPECT_EQ(rig.engine.FreeTxSlots(), 50);
    EXPECT_EQ(rig.engine.StatusLine(), "Disconnected from the LMT9");

    ASSERT_TRUE(rig.WaitState(LinkState::Searching));
    EXPECT_EQ(status.value(0), "Disconnected");
    ASSERT_TRUE(lmt::WaitForSignal(&rig.engine, &SerialEngine::StatusChanged, 2000,
                                   [&] { return status.size() >= 2; }));
    EXPECT_EQ(status.value(1), "Looking for LMT9:A");
    EXPECT_FALSE(rig.engine.LampLit(TrafficIndicators::TXFault)); // dark while searching
    ASSERT_TRUE(rig.WaitWritten(Wire({0x8B})));                   // and the login starts again
}

TEST(SerialEngine, SearchingDiscardsClientMessages) {
    EngineRig rig;
    bool finished = false, acked = true;
    QObject::connect(&rig.engine, &SerialEngine::MessageFinished, [&](quint64 t, bool ok) {
        if (t == 99) {
            finished = true;
            acked = ok;
        }
    });
    const int slot = rig.engine.FindFreeTXMessageSlot(Origin::Client);
    rig.engine.CommitTxSlot(slot, LimiterMessage::Make({0x88, 3, 1, 0x23, 0xE7}), Origin::Client, 1,
                            99);
    rig.Start();
    ASSERT_TRUE(rig.WaitWritten(Wire({0x8B})));
    EXPECT_FALSE(rig.line.Written().contains(Wire({0x88, 3, 1, 0x23, 0xE7})));
    EXPECT_TRUE(finished);
    EXPECT_FALSE(acked);
    EXPECT_FALSE(rig.engine.TxSlots()[slot].InUse &&
                 rig.engine.TxSlots()[slot].message.Command() == 0x88);
}

TEST(SerialEngine, TwoQueuedLoginsSendOne) {
    EngineRig rig;
    rig.engine.QueueMessage(LimiterMessage::Make({0x8B}), Origin::Server);
    rig.engine.QueueMessage(LimiterMessage::Make({0x8B}), Origin::Server);
    rig.Start();
    ASSERT_TRUE(rig.WaitWritten(Wire({0x8B})));
    int queued = 0;
    for (int s = 1; s <= SlotCount; ++s)
        queued +=
            rig.engine.TxSlots()[s].InUse && rig.engine.TxSlots()[s].message.Command() == 0x8B;
    EXPECT_EQ(queued, 1); // the one waiting for its ACK
    rig.line.Feed(kAck);
    EXPECT_EQ(rig.Count(Wire({0x8B})), 1);
}

// Three reads in flight before any answer is back, two of client 1 and one
// of client 2, sent back to back: each answer finds the read it repeats.
TEST(SerialEngine, ReadAnswersGoToTheClientWhoseReadTheyAnswer) {
    EngineRig rig;
    rig.Connected();
    rig.sink.protocol.clear();
    const LimiterMessage reads[] = {LimiterMessage::Make({0x88, 11, 1, 0x00, 0x00}),
                                    LimiterMessage::Make({0x88, 11, 1, 0x20, 0x00}),
                                    LimiterMessage::Make({0x88, 11, 1, 0x01, 0x00})};
    const ClientId askers[] = {1, 1, 2};
    for (int i = 0; i < 3; ++i)
        rig.engine.CommitTxSlot(rig.engine.FindFreeTXMessageSlot(Origin::Client), reads[i],
                                Origin::Client, askers[i]);
    // Client 2's turn comes between client 1's two reads.
    for (int i : {0, 2, 1}) {
        ASSERT_TRUE(rig.WaitWritten(lmt::EncodeFrame(reads[i]))) << i;
        rig.line.Feed(kAck);
    }
    EXPECT_EQ(rig.engine.OutstandingReads(), 3u);
    // Free slots announced when a slot is taken and when its ACK frees it.
    EXPECT_EQ(rig.sink.protocol.mid(0, 2), QStringList({"FDS: $31 $32 ", "FDS: $30 $32 "}));
    for (int i : {1, 0, 2}) { // the device may answer in any order
        rig.line.Feed(
            Wire({0x89, 11, 1, reads[i].Data[4], 0x00, uint8_t(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        ASSERT_FALSE(rig.sink.one.isEmpty());
        EXPECT_EQ(rig.sink.one.last().second, askers[i]) << i;
        EXPECT_EQ(rig.sink.one.last().first.Data[6], i);
    }
    EXPECT_EQ(rig.engine.OutstandingReads(), 0u);

    // The server's own read stays the server's, whoever read before.
    rig.serials.Request();
    ASSERT_TRUE(rig.WaitWritten(Wire({0x88, 3, 1, 0x23, 0xE7})));
    rig.line.Feed(kAck);
    const int relayed = rig.sink.one.size();
    rig.line.Feed(Wire({0x89, 3, 1, 0x23, 0xE7, 0x01, 0x02, 0x03}));
    EXPECT_EQ(rig.sink.one.size(), relayed);
    EXPECT_EQ(rig.serials.Number().value_or(0), 0x010203u);
}

// Two outstanding reads of the same address: the answers go out in the order
// the reads went out. An answer nobody asked for is dropped with a line.
TEST(SerialEngine, SameAddressAnswersInOrderAndStrayAnswersAreDropped) {
    EngineRig rig;
    rig.Connected();
    const LimiterMessage read = LimiterMessage::Make({0x88, 1, 0, 0, 5});
    for (ClientId client : {ClientId(2), ClientId(1)}) {
        rig.engine.CommitTxSlot(rig.engine.FindFreeTXMessageSlot(Origin::Client), read,
                                Origin::Client, client);
        ASSERT_TRUE(rig.WaitWritten(lmt::EncodeFrame(read)));
        rig.line.TakeWritten();
        rig.line.Feed(kAck);
    }
    rig.line.Feed(Wire({0x89, 1, 0, 0, 5, 0xAA}));
    rig.line.Feed(Wire({0x89, 1, 0, 0, 5, 0xBB}));
    ASSERT_EQ(rig.sink.one.size(), 2);
    EXPECT_EQ(rig.sink.one[0].second, ClientId(2));
    EXPECT_EQ(rig.sink.one[1].second, ClientId(1));

    rig.line.Feed(Wire({0x89, 1, 0, 0, 5, 0xCC})); // a third answer: nobody asked
    rig.line.Feed(Wire({0x9C, 1, 0, 0, 5, 0xDD})); // a display answer to a limiter read
    EXPECT_EQ(rig.sink.one.size(), 2);
    EXPECT_TRUE(rig.lines.contains(
        "1 Read answer without a read dropped: $FD $06 $89 $01 $00 $00 $05 $CC $70 $83 $FF "))
        << qPrintable(rig.lines.join('\n'));
}

// A client that keeps reading does not starve another: the clients take
// turns, and reads of both are in flight together.
TEST(SerialEngine, ClientsTakeTurns) {
    EngineRig rig;
    rig.Connected();
    for (uint8_t address : {1, 2, 3})
        rig.engine.CommitTxSlot(rig.engine.FindFreeTXMessageSlot(Origin::Client),
                                LimiterMessage::Make({0x88, 1, 0, 0, address}), Origin::Client, 1);
    rig.engine.CommitTxSlot(rig.engine.FindFreeTXMessageSlot(Origin::Client),
                            LimiterMessage::Make({0x88, 1, 0, 0, 9}), Origin::Client, 2);
    for (uint8_t address : {1, 9, 2, 3}) {
        ASSERT_TRUE(rig.WaitWritten(Wire({0x88, 1, 0, 0, address}))) << int(address);
        rig.line.Feed(kAck);
    }
    const QByteArray out = rig.line.Written();
    EXPECT_LT(out.indexOf(Wire({0x88, 1, 0, 0, 9})), out.indexOf(Wire({0x88, 1, 0, 0, 2})));
}

// One client's messages go out in the order they came, whatever slots they took.
TEST(SerialEngine, OneClientsMessagesKeepTheirOrder) {
    EngineRig rig;
    rig.Connected();
    // Slots 3, 1, 2 in that order: the write first, then two reads.
    const int a = rig.engine.FindFreeTXMessageSlot(Origin::Client);
    const int b = a + 1, c = a + 2;
    rig.engine.CommitTxSlot(c, LimiterMessage::Make({0x87, 1, 0, 0, 7, 0x55}), Origin::Client, 1);
    rig.engine.CommitTxSlot(a, LimiterMessage::Make({0x88, 1, 0, 0, 7}), Origin::Client, 1);
    rig.engine.CommitTxSlot(b, LimiterMessage::Make({0x88, 1, 0, 0, 8}), Origin::Client, 1);
    const QByteArray write = Wire({0x87, 1, 0, 0, 7, 0x55});
    const QByteArray read7 = Wire({0x88, 1, 0, 0, 7});
    const QByteArray read8 = Wire({0x88, 1, 0, 0, 8});
    for (const QByteArray& next : {write, read7, read8}) {
        ASSERT_TRUE(rig.WaitWritten(next));
        rig.line.Feed(kAck);
    }
    const QByteArray out = rig.line.Written();
    EXPECT_LT(out.indexOf(write), out.indexOf(read7));
    EXPECT_LT(out.indexOf(read7), out.indexOf(read8));
}

// A limiter that lost its login still ACKs but answers no alive: after the
// set number of silent alives the link is lost and the login starts again.
// Answered alives keep it up.
TEST(SerialEngine, AlivesWithoutAnswerTakeTheLinkDownAndLogInAgain) {
    EngineTiming timing = Fast();
    timing.aliveMs = 30;
    timing.aliveAnswerMs = 20;
    timing.aliveMissesToLose = 2;
    EngineRig rig(timing);
    rig.Connected();
    QObject::connect(&rig.monitors, &MonitorHub::LineAdded, [&](MonitorKind, int, const QString&) {
        if (rig.line.Written().endsWith(Wire({0x8A}))) {
            rig.line.TakeWritten();
            rig.line.Feed(kAck);
        }
    });
    // Answered: several alives go by and the link stays.
    int answered = 0;
    ASSERT_TRUE(lmt::WaitForSignal(&rig.monitors, &MonitorHub::LineAdded, 2000, [&] {
        if (rig.lines.last() == "2 RX: $F9" && answered < 5) {
            ++answered;
            rig.line.Feed(Wire({0x8A}));
        }
        return answered == 5;
    }));
    EXPECT_EQ(rig.engine.State(), LinkState::ConnectedToLimiter);

    // Silent from here on.
    ASSERT_TRUE(rig.WaitState(LinkState::Lost));
    EXPECT_TRUE(rig.lines.contains("0 No answer to alive at port A: logging in again"));
    ASSERT_TRUE(rig.WaitState(LinkState::Searching));
    ASSERT_TRUE(rig.WaitWritten(Wire({0x8B})));
}

TEST(SerialEngine, ServersOwnSerialNumberReadIsKeptOrAskedFor) {
    EngineRig rig;
    rig.Connected();
    int needed = 0;
    QObject::connect(&rig.serials, &SerialNumberService::NewSerialNumberNeeded, [&] { ++needed; });
    for (const QByteArray& answer : {Wire({0x89, 3, 1, 0x23, 0xE7, 0xFF, 0xFF, 0xFF}),
                                     Wire({0x89, 3, 1, 0x23, 0xE7, 0x00, 0x30, 0x39})}) {
        rig.serials.Request();
        ASSERT_TRUE(rig.WaitWritten(Wire({0x88, 3, 1, 0x23, 0xE7})));
        rig.line.TakeWritten();
        rig.line.Feed(kAck);
        rig.line.Feed(answer);
    }
    EXPECT_EQ(needed, 1);
    EXPECT_EQ(rig.serials.Number().value_or(0), 12345u);
    EXPECT_TRUE(rig.sink.one.isEmpty());
}

TEST(SerialEngine, DeviceFramesAreRelayedOrRefused) {
    EngineRig rig;
    rig.BringUp();
    rig.sink.all.clear();
    rig.line.Feed(Wire({0x86, 1, 2, 3, 4, 5, 6, 7}));
    rig.line.Feed(Wire({0x8E, 9}));
    rig.line.Feed(Wire({0x99}));
    ASSERT_EQ(rig.sink.all.size(), 2);
    EXPECT_EQ(rig.sink.all[0].Command(), 0x86);
    EXPECT_EQ(rig.sink.all[1].Command(), 0x8E);
    EXPECT_TRUE(rig.lines.contains("1 Received invalid message: $99 "));
}

TEST(SerialEngine, ReceiveFaultsAndCrcErrors) {
    EngineRig rig;
    rig.Start();
    ASSERT_TRUE(rig.WaitWritten(Wire({0x8B})));
    rig.line.TakeWritten();

    QByteArray bad = Wire({0x8A});
    bad[3] = char(bad[3] ^ 1); // CRC wrong: NACK
    rig.line.Feed(bad);
    EXPECT_EQ(rig.line.Written(), kNack);
    EXPECT_TRUE(rig.engine.Indicators().Lit(TrafficIndicators::TXNACK));
    EXPECT_TRUE(rig.lines.contains("1 TX: $FA"));

    rig.line.TakeWritten();
    QByteArray noEot = Wire({0x8A});
    noEot[noEot.size() - 1] = 0x00;
    rig.line.Feed(noEot);
    EXPECT_TRUE(rig.line.Written().isEmpty()); // no answer to a fault
    EXPECT_TRUE(rig.lines.contains("0 Missing EOT: RX: $FD $01 $8A $03 $F3 $00 "));
    EXPECT_TRUE(rig.engine.Indicators().Lit(TrafficIndicators::RXFault));

    rig.line.Feed(Wire({0x8A}).left(3)); // the rest never comes
    ASSERT_TRUE(rig.WaitLine("0 Interrupted dataflow: RX: $FD $01 $8A "));
    rig.line.Feed(Wire({0x8A})); // and the next frame is read normally
    EXPECT_EQ(rig.engine.State(), LinkState::ConnectedToLimiter);
}

TEST(SerialEngine, VanishedDeviceDropsTheLinkAndTheSearchGoesOn) {
    EngineRig rig;
    rig.BringUp();
    rig.line.openable = QStringList({"nothing"}); // the device is gone for now
    rig.line.Unplug("Input/output error");
    EXPECT_EQ(rig.engine.State(), LinkState::Lost);
    EXPECT_TRUE(rig.lines.contains("0 A: Input/output error"));
    ASSERT_TRUE(rig.WaitState(LinkState::Searching));
    const int tries = int(rig.line.opened.size());
    rig.line.openable.clear(); // it is back
    ASSERT_TRUE(rig.WaitLine("0 Switched to port A"));
    EXPECT_GT(rig.line.opened.size(), tries);
    ASSERT_TRUE(rig.WaitWritten(Wire({0x8B})));
}

TEST(SerialEngine, NoAnswerWhileSearchingSwitchesToTheNextPort) {
    EngineRig rig;
    rig.engine.SetPortList({"A", "B"});
    rig.Start();
    ASSERT_TRUE(rig.WaitLine("0 Switched to port B"));
    EXPECT_EQ(rig.engine.PortName(), "B");
    EXPECT_EQ(rig.Count(Wire({0x8B})), 3);
}

TEST(SerialEngine, ServiceModeFindsTheBootloader) {
    EngineRig rig;
    rig.engine.SetServiceMode(true);
    int found = 0;
    QObject::connect(&rig.engine, &SerialEngine::BootloaderFound, [&] { ++found; });
    rig.Start();
    ASSERT_TRUE(lmt::WaitForSignal(&rig.engine, &SerialEngine::StatusChanged, 3000, [&] {
        return rig.engine.LinkStatusText() == "Locating bootloader:A";
    }));
    EXPECT_EQ(rig.line.Baud(), 57600);
    EXPECT_TRUE(rig.line.Written().endsWith(char(0xF0)));
    EXPECT_EQ(rig.Count(Wire({0x94})), 0); // service mode sends the login only
    rig.line.Feed(kNack);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(rig.engine.State(), LinkState::ConnectedToLimiter);
    EXPECT_TRUE(rig.engine.Uploading());
    EXPECT_EQ(rig.line.Baud(), 38400);
    rig.engine.EndBootloaderSession();
    EXPECT_EQ(rig.engine.State(), LinkState::Searching);
    EXPECT_FALSE(rig.engine.Uploading());
}

TEST(SerialEngine, UploadTakesTheLineAndGivesItBack) {
    EngineRig rig;
    rig.BringUp();
    ASSERT_TRUE(rig.WaitWritten(Wire({0x83})));
    rig.line.Feed(kAck);

    lmt::SerialLine* handed = rig.engine.SuspendForUpload();
    ASSERT_EQ(handed, &rig.line);
    ASSERT_TRUE(handed->Open("A", 57600));
    rig.line.TakeWritten();
    rig.line.Feed(QByteArray(1, char(0xFC))); // bootloader traffic is the upload's
    EXPECT_EQ(rig.line.BytesAvailable(), 1);
    // Queued messages wait while the upload has the line.
    rig.engine.QueueMessage(LimiterMessage::Make({0x85}), Origin::Server);
    EXPECT_FALSE(rig.WaitWritten(Wire({0x85}), 100));
    EXPECT_TRUE(rig.line.Written().isEmpty());

    rig.engine.ResumeAfterUpload();
    EXPECT_EQ(rig.line.Baud(), 38400);
    EXPECT_EQ(rig.engine.State(), LinkState::ConnectedToLimiter);
    ASSERT_TRUE(rig.WaitWritten(Wire({0x85})));
}
