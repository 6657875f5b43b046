// The send path: request payloads, frame lines with stuffing, and the queue
// that writes each message at once.

#include <core/RequestQueue.h>

#include <Frame.h>

#include <QList>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;

namespace {

// `Data[0]` is skipped; the next `Length` bytes are the payload.
std::vector<uint8_t> Payload(const LimiterMessage& m) {
    return std::vector<uint8_t>(m.Data.begin() + 1, m.Data.begin() + 1 + m.Length);
}

// The third payload byte selects the area: 0 for area 0, 5 for area 2, and for area 1 the
// address's upper part plus one. So 0x12345 gives 0x02 and 0x3FFFF gives 0x04. The last two bytes
// are the low 16 bits of the address.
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
    // With the display flag the command is 0x9B instead of 0x88.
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

// Area 0 stops below 256, area 2 below 300, area 1 below 0x40000, and there is no area 3. Counts
// run from 1 to 11, and a write may carry at most 11 bytes.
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
    // A line is $FD, the length, the payload, the two CRC bytes and $FF, each as a token followed
    // by a space, ending in CR LF.
    EXPECT_EQ(FrameLine(LimiterMessage::Make({0x8A})), QByteArray("$FD $01 $8A $03 $F3 $FF \r\n"));
    LimiterMessage crcFc = LimiterMessage::Make({0x87, 0x01});
    ASSERT_EQ(crcFc.CRC, 0xFC4E);
    // The CRC byte 0xFC goes out as $F8 $0C, and the data byte 0xF8 as $F8 $08, so a stuffed byte
    // is $F8 followed by the byte less 0xF0.
    EXPECT_TRUE(FrameLine(crcFc).endsWith("$F8 $0C $4E $FF \r\n"));
    const QByteArray withF8 = FrameLine(LimiterMessage::Make({0x87, 0x01, 0x01, 0x00, 0x03, 0xF8}));
    EXPECT_TRUE(withF8.startsWith("$FD $06 $87 $01 $01 $00 $03 $F8 $08 ")) << withF8.constData();
}

TEST(Requests, QueueWritesEachMessageAtOnceAndFreesItsSlot) {
    QList<QByteArray> lines;
    bool connected = true;
    // The writer reports whether the line went out; it fails while `connected` is false.
    RequestQueue queue([&](const QByteArray& line) {
        if (connected)
            lines << line;
        return connected;
    });
    EXPECT_TRUE(queue.QueueCommand(0x85));
    // Writing at once frees the slot, so slot 1 is free again.
    EXPECT_EQ(queue.FindFreeTXMessageSlot(), 1);
    connected = false;
    EXPECT_FALSE(queue.QueueCommand(0x83));
    EXPECT_EQ(queue.FindFreeTXMessageSlot(), 1); // dropped, not kept for a later connection
    connected = true;
    EXPECT_TRUE(queue.QueueCommand(0x81));
    // Only the two messages sent while connected were written.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("$FD $01 $81 "));
}

} // namespace
