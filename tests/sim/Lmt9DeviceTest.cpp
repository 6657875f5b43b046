/*
 * Tests the limiter simulator end to end through SimHarness, which sends frames as a client would
 * and returns the ACKs, NACKs and answer frames the device produced. The login tests cover the 8B
 * challenge and the 8D answer that ItIsIResult computes. The command tests read the status frame
 * after changing the simulated state, the memory or the manual clock. The memory tests write and
 * read back every bank and its edges, and the link tests cover broken frames, injected NACKs,
 * silence and the bootloader started by a reset. Most tests log in first, since a limiter that is
 * not logged in answers neither Alive nor reads.
 */
#include "SimHarness.h"

#include "Commands.h"
#include "Login.h"
#include "Wait.h"
#include <lmt9/MemoryLayout.h>

#include <gtest/gtest.h>

namespace lmt::sim::test {
namespace {

TEST(Lmt9Login, CorrectAnswerLogsInAndAliveIsAnswered) {
    SimHarness h;
    // The challenge frame is acked and answered by Login2 with Length 3; its Data[2] and Data[3]
    // are the two challenge bytes.
    const auto challenge = h.Send(Plain(Cmd::Login));
    EXPECT_EQ(challenge.acks, 1);
    ASSERT_TRUE(challenge.Only());
    EXPECT_EQ(challenge.Only()->Command(), Cmd::Login2);
    EXPECT_EQ(challenge.Only()->Length, 3);

    uint8_t r1 = 0, r2 = 0;
    // ItIsIResult turns the two challenge bytes into the two answer bytes sent back with Login3.
    ItIsIResult(challenge.Only()->Data[2], challenge.Only()->Data[3], r1, r2);
    const auto alive = h.Send(LimiterMessage::Make({Cmd::Login3, r1, r2}));
    ASSERT_TRUE(alive.Only());
    EXPECT_EQ(alive.Only()->Command(), Cmd::Alive);
    EXPECT_TRUE(h.sim->Limiter()->LoggedIn());

    const auto again = h.Send(Plain(Cmd::Alive));
    ASSERT_TRUE(again.Only());
    EXPECT_EQ(again.Only()->Command(), Cmd::Alive);
}

TEST(Lmt9Login, ChallengesDifferAndFollowTheSeed) {
    // Two fresh harnesses share the default seed, so b's first challenge equals a's, while a's
    // second challenge draws new values.
    SimHarness a, b;
    const auto first = a.Send(Plain(Cmd::Login)).frames.at(0);
    const auto second = a.Send(Plain(Cmd::Login)).frames.at(0);
    EXPECT_NE(first, second);
    EXPECT_EQ(b.Send(Plain(Cmd::Login)).frames.at(0), first);
}

// Ways a login fails; afterwards the limiter answers nothing but 8B.
TEST(Lmt9Login, WrongAnswersAreRejected) {
    struct Case {
        const char* name;
        bool challenge;   // 8B sent first
        int flip;         // bit to flip in the right answer (0: none)
        bool shortAnswer; // 8D without its two bytes
    };
    const Case cases[] = {
        {"wrong first byte", true, 0x0100, false},
        {"wrong second byte", true, 0x0001, false},
        {"no challenge asked", false, 0, false},
        {"answer too short", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimHarness h;
        uint8_t c1 = 0, c2 = 0;
        if (c.challenge) {
            const auto ch = h.Send(Plain(Cmd::Login)).frames.at(0);
            c1 = ch.Data[2];
            c2 = ch.Data[3];
        }
        uint8_t r1 = 0, r2 = 0;
        ItIsIResult(c1, c2, r1, r2);
        // flip is split into a mask for each answer byte: 0x0100 flips the low bit of r1 and
        // 0x0001 the low bit of r2. Without a challenge, the answer is computed from two zero
        // bytes.
        r1 ^= uint8_t(c.flip >> 8);
        r2 ^= uint8_t(c.flip);
        const auto answer = c.shortAnswer ? h.Send(Plain(Cmd::Login3))
                                          : h.Send(LimiterMessage::Make({Cmd::Login3, r1, r2}));
        // Each bad answer is still a well-formed frame, so it is acked, but it draws no reply and
        // leaves the limiter logged out.
        EXPECT_EQ(answer.acks, 1);
        EXPECT_TRUE(answer.frames.empty());
        EXPECT_FALSE(h.sim->Limiter()->LoggedIn());
        EXPECT_TRUE(h.Send(Plain(Cmd::Alive)).frames.empty());
        EXPECT_TRUE(h.Send(ReadRequest(1, Bank::External1, 0)).frames.empty());
    }
}

TEST(Lmt9Login, SecondAnswerToOneChallengeIsRefused) {
    SimHarness h;
    const auto ch = h.Send(Plain(Cmd::Login)).frames.at(0);
    uint8_t r1 = 0, r2 = 0;
    ItIsIResult(ch.Data[2], ch.Data[3], r1, r2);
    ASSERT_TRUE(h.Send(LimiterMessage::Make({Cmd::Login3, r1, r2})).Only());
    // A replayed 8D (or a stray one) logs the limiter out instead of in twice.
    EXPECT_TRUE(h.Send(LimiterMessage::Make({Cmd::Login3, r1, r2})).frames.empty());
    EXPECT_FALSE(h.sim->Limiter()->LoggedIn());
}

TEST(Lmt9Commands, FirmwareAndStatusReports) {
    SimConfig config = SimHarness::DefaultConfig();
    config.firmware = {3, 4, 5, 6};
    config.firmwareSet = true;
    SimHarness h(config);
    ASSERT_TRUE(h.Login());

    const auto fw = h.Send(Plain(Cmd::RequestFirmware));
    ASSERT_TRUE(fw.Only());
    // The four configured firmware bytes come back unchanged in FirmwareInfo.
    EXPECT_EQ(*fw.Only(), LimiterMessage::Make({Cmd::FirmwareInfo, 3, 4, 5, 6}));

    const auto st = h.Send(Plain(Cmd::RequestStatus));
    ASSERT_TRUE(st.Only());
    const LimiterMessage& s = *st.Only();
    EXPECT_EQ(s.Command(), Cmd::SystemStatus);
    EXPECT_EQ(s.Length, 8);
    EXPECT_EQ(s.Data[2], 0);   // all well
    EXPECT_EQ(s.Data[3], 0);   // January: no daylight saving, graduated, settings valid
    EXPECT_EQ(s.Data[4], 192); // 85 dBA below the threshold of 100: no attenuation
    EXPECT_EQ(s.Data[7], 85 - 50);
    EXPECT_EQ(s.Data[8], 0);
}

// Returns the first frame of a status answer; at() throws if no frame came.
LimiterMessage Status(SimHarness& h) {
    return h.Send(Plain(Cmd::RequestStatus)).frames.at(0);
}

TEST(Lmt9Commands, StatusFollowsTheLiveState) {
    SimHarness h;
    ASSERT_TRUE(h.Login());

    // Louder than the threshold (100): attenuated down to it.
    h.sim->SetMicLevel(106);
    auto s = Status(h);
    // 106 is 6 dB over the threshold of 100. At two codes per dB, the attenuation byte drops by 12
    // from 192, and the level reported is the limited 100, less 50.
    EXPECT_EQ(s.Data[4], 192 - 12);
    EXPECT_EQ(s.Data[7], 100 - 50);

    // The cover mute stays latched after the cover closes until FF is written.
    h.sim->SetCoverOpen(true);
    EXPECT_EQ(Status(h).Data[2] & 0x40, 0x40);
    h.sim->SetCoverOpen(false);
    EXPECT_EQ(Status(h).Data[2] & 0x40, 0x40);
    h.Send(WriteRequest(Bank::Internal, layout::CoverMuteLatch, {0xFF}));
    // Writing 0xFF to the latch clears the mute bit even though the cover has been closed
    // throughout.
    EXPECT_EQ(Status(h).Data[2] & 0x40, 0);

    // Marker 40 while settings are written: "Configuration invalid".
    h.Send(WriteRequest(Bank::External1, layout::ConfigMarker, {0x40}));
    EXPECT_EQ(Status(h).Data[3] & 0x01, 0x01);

    // Graduation date passed.
    h.Send(WriteRequest(Bank::Internal, layout::GraduationDate, {24, 12, 31}));
    // A graduation date of 31 December 2024 lies before the clock's date and sets bit 0x04; 0xFF
    // in all three bytes clears it again.
    EXPECT_EQ(Status(h).Data[3] & 0x04, 0x04);
    h.Send(WriteRequest(Bank::Internal, layout::GraduationDate, {0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Status(h).Data[3] & 0x04, 0);
}

TEST(Lmt9Commands, NewSettingsTakeEffectOnReInit) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    const uint8_t micBefore = Status(h).Data[7];
    // Output level up by 6 dB (12 codes) is heard 6 dB louder, but only after 81.
    const uint8_t output = h.sim->Memory().External(layout::OutputLevel);
    h.Send(WriteRequest(Bank::External1, layout::OutputLevel, {uint8_t(output + 12)}));
    // The new output level is only stored, so the status keeps the old level until ReInit, which
    // is acked without an answer frame.
    EXPECT_EQ(Status(h).Data[7], micBefore);
    EXPECT_TRUE(h.Send(Plain(Cmd::ReInit)).frames.empty());
    // Twelve codes raise the heard level by 6 dB, so the reported value grows by 6.
    EXPECT_EQ(Status(h).Data[7], micBefore + 6);
}

TEST(Lmt9Commands, SanctionAfterTheTimeBeforeSanction) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    h.sim->SetMicLevel(110);
    EXPECT_EQ(Status(h).Data[8], 0);
    h.clock.AdvanceSecs(11); // time before sanction: 20 half seconds
    // After 11 s over the threshold the sanction flag is set. At 40 s it still holds, although the
    // level dropped at 11 s; two seconds later it has ended.
    EXPECT_EQ(Status(h).Data[8], 1);
    h.sim->SetMicLevel(90);
    h.clock.AdvanceSecs(29); // the sanction runs its 30 s
    EXPECT_EQ(Status(h).Data[8], 1);
    h.clock.AdvanceSecs(2);
    EXPECT_EQ(Status(h).Data[8], 0);
}

TEST(Lmt9Commands, DaylightSavingBitFollowsTheTable) {
    SimConfig config = SimHarness::DefaultConfig();
    config.clockStart = QDateTime(QDate(2025, 7, 1), QTime(12, 0));
    SimHarness h(config);
    ASSERT_TRUE(h.Login());
    // 1 July 2025 falls inside the factory record for 2025, so bit 0x20 is set.
    EXPECT_EQ(Status(h).Data[3] & 0x20, 0x20);
    // The 2025 record (index 21) moved to start in August: no longer in force.
    h.Send(WriteRequest(Bank::External1, layout::DstTable + 8 * 21 + 1, {8, 1}));
    EXPECT_EQ(Status(h).Data[3] & 0x20, 0);
}

// Reads and writes over every memory, its edges and the requests it refuses.
TEST(Lmt9Memory, ReadWriteTable) {
    struct Case {
        const char* name;
        uint8_t bank;
        uint16_t address;
        uint8_t count;
        bool served;
    };
    // Internal and nvram memory use addresses 0 to 255, so 245 + 11 fits exactly while 250 + 8 and
    // 250 + 11 do not. In the external banks, a run past a bank's end is served and continues into
    // the next address range.
    const Case cases[] = {
        {"internal first", Bank::Internal, 0, 11, true},
        {"internal last byte", Bank::Internal, 255, 1, true},
        {"internal up to its end", Bank::Internal, 245, 11, true},
        {"internal past its end", Bank::Internal, 250, 8, false},
        {"internal high address byte", Bank::Internal, 0x0100, 1, false},
        {"external bank 1", Bank::External1, 0x2000, 11, true},
        {"bank 1 into bank 2", Bank::External1, 0xFFFC, 8, true},
        {"bank 2", 0x02, 0x1234, 11, true},
        {"bank 3 last", 0x03, 0xFFFF, 1, true},
        {"bank 4 past the ring's end", Bank::External4, 0xFFFA, 8, true},
        {"nvram above the clock", Bank::Nvram, 8, 11, true},
        {"nvram last", Bank::Nvram, 255, 1, true},
        {"nvram past its end", Bank::Nvram, 250, 11, false},
        {"no bank 6", 0x06, 0, 1, false},
        {"count 0", Bank::External1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimHarness h;
        ASSERT_TRUE(h.Login());
        std::vector<uint8_t> data;
        // The distinct bytes 0x30, 0x31 and so on make a shifted or short read fail the byte
        // comparison.
        for (int i = 0; i < c.count; ++i)
            data.push_back(uint8_t(0x30 + i));
        // Writes are acked and draw no answer frame whether or not they are served, so only the
        // read shows the difference.
        const auto written = h.Send(WriteRequest(c.bank, c.address, data));
        EXPECT_EQ(written.acks, 1);
        EXPECT_TRUE(written.frames.empty());
        const auto read = h.Send(ReadRequest(c.count, c.bank, c.address));
        EXPECT_EQ(read.acks, 1);
        if (!c.served) {
            EXPECT_TRUE(read.frames.empty());
            continue;
        }
        ASSERT_TRUE(read.Only());
        const LimiterMessage& m = *read.Only();
        EXPECT_EQ(m.Command(), Cmd::ReadAnswer);
        // Length is five header bytes plus the data. Data[4] and Data[5] give the address high
        // byte first, and the data starts at Data[6].
        EXPECT_EQ(m.Length, 5 + c.count);
        EXPECT_EQ(m.Data[2], c.count);
        EXPECT_EQ(m.Data[3], c.bank);
        EXPECT_EQ(m.Data[4] << 8 | m.Data[5], c.address);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(m.Data[size_t(6 + i)], data[size_t(i)]) << "byte " << i;
    }
}

TEST(Lmt9Memory, BankEdgesLandWhereTheChipHasThem) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    // Bank 1 runs on into bank 2; the sample ring wraps from 0x3FFFF to 0x10000.
    h.Send(WriteRequest(Bank::External1, 0xFFFE, {1, 2, 3, 4}));
    EXPECT_EQ(h.sim->Memory().External(0x10000), 3);
    EXPECT_EQ(h.sim->Memory().External(0x10001), 4);
    h.Send(WriteRequest(Bank::External4, 0xFFFF, {9, 8}));
    EXPECT_EQ(h.sim->Memory().External(0x3FFFF), 9);
    EXPECT_EQ(h.sim->Memory().External(0x10000), 8);
    EXPECT_EQ(h.sim->Memory().External(0), 100); // the threshold is untouched
}

TEST(Lmt9Memory, MalformedRequestsAreIgnored) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    LimiterMessage longRead = ReadRequest(1, Bank::External1, 0);
    longRead.Length = 6; // a read request with a data byte
    CalculateCRC(longRead);
    // A read request that carries a data byte is ignored and gets no answer frame.
    EXPECT_TRUE(h.Send(longRead).frames.empty());

    LimiterMessage countMismatch = WriteRequest(Bank::External1, 0x20, {1, 2, 3});
    countMismatch.Data[2] = 4; // claims four bytes, carries three
    CalculateCRC(countMismatch);
    EXPECT_EQ(h.Send(countMismatch).acks, 1);
    // A count byte that disagrees with the data carried is acked, but nothing is written, so the
    // byte keeps its 0xFF.
    EXPECT_EQ(h.sim->Memory().External(0x20), 0xFF);

    // A read of 12 bytes would not fit one answer frame.
    EXPECT_TRUE(h.Send(ReadRequest(12, Bank::External1, 0)).frames.empty());
}

TEST(Lmt9Memory, ClockRegistersTickAndCanBeSet) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    // Reads the eight nvram clock bytes. In the answer, Data[6] to Data[12] are seconds, minutes,
    // hours, weekday, day, month and year in BCD.
    auto clock = [&] { return h.Send(ReadRequest(8, Bank::Nvram, 0)).frames.at(0); };
    auto c = clock();
    // 2025-01-15 12:00:00, a Wednesday (day 4).
    EXPECT_EQ(std::vector<uint8_t>(c.Data.begin() + 6, c.Data.begin() + 13),
              (std::vector<uint8_t>{0x00, 0x00, 0x12, 0x04, 0x15, 0x01, 0x25}));
    h.clock.AdvanceSecs(61);
    c = clock();
    // 61 s after 12:00:00 the clock reads 12:01:01.
    EXPECT_EQ(c.Data[6], 0x01);
    EXPECT_EQ(c.Data[7], 0x01);

    // Set to 2024-12-31 23:59:58 (the weekday written wrong on purpose).
    h.Send(WriteRequest(Bank::Nvram, 0, {0x58, 0x59, 0x23, 0x01, 0x31, 0x12, 0x24, 0x00}));
    h.clock.AdvanceSecs(3);
    c = clock();
    // Three seconds after 23:59:58 on 31 December 2024 is 00:00:01 on 1 January 2025. The weekday
    // is worked out again as 04, not carried over from the 01 written.
    EXPECT_EQ(std::vector<uint8_t>(c.Data.begin() + 6, c.Data.begin() + 13),
              (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x04, 0x01, 0x01, 0x25}));

    // Not BCD: the clock runs on as it was.
    h.Send(WriteRequest(Bank::Nvram, 1, {0x7A}));
    // The minutes stay 0x00, the value they had after the last valid set.
    EXPECT_EQ(clock().Data[7], 0x00);
}

TEST(Lmt9Link, BadCrcIsNackedAndNotHandled) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    LimiterMessage m = ReadRequest(1, Bank::External1, 0);
    // Flipping one CRC bit makes the frame fail its check.
    m.CRC ^= 0x0100;
    const auto r = h.Send(m);
    EXPECT_EQ(r.nacks, 1);
    EXPECT_EQ(r.acks, 0);
    EXPECT_TRUE(r.frames.empty());
}

TEST(Lmt9Link, BrokenFramesGetNoAnswer) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    // Neither byte run forms a frame the reader accepts, and neither draws an ACK or a NACK.
    const auto tooLong = h.SendBytes(QByteArray::fromHex("FD11") + QByteArray(20, 0x01));
    EXPECT_EQ(tooLong.acks + tooLong.nacks, 0);
    const auto noEot = h.SendBytes(QByteArray::fromHex("FD018A03F300"));
    EXPECT_EQ(noEot.acks + noEot.nacks, 0);
    // The reader is in step again for the next frame.
    EXPECT_EQ(h.Send(Plain(Cmd::Alive)).frames.size(), 1u);
}

TEST(Lmt9Link, NackNextAnswersGoodFramesWithNack) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    // NackNext(2) makes the next two well-formed frames draw a NACK without being handled; the
    // count runs down one per frame.
    h.sim->NackNext(2);
    for (int i = 0; i < 2; ++i) {
        const auto r = h.Send(Plain(Cmd::Alive));
        EXPECT_EQ(r.nacks, 1);
        EXPECT_TRUE(r.frames.empty());
    }
    EXPECT_EQ(h.Send(Plain(Cmd::Alive)).frames.size(), 1u);
}

TEST(Lmt9Link, SilentDeviceSaysNothing) {
    SimHarness h;
    ASSERT_TRUE(h.Login());
    // Silent suppresses every byte, ACKs included; switching it off restores normal answers.
    h.sim->SetSilent(true);
    h.sim->Feed(EncodeFrame(Plain(Cmd::Alive)));
    EXPECT_TRUE(h.TakeRaw().isEmpty());
    h.sim->SetSilent(false);
    EXPECT_EQ(h.Send(Plain(Cmd::Alive)).frames.size(), 1u);
}

TEST(Lmt9Link, ResetKeepsTheLoginAndClearsRequestedLog) {
    SimConfig config = SimHarness::DefaultConfig();
    config.days = 3;
    SimHarness h(config);
    ASSERT_TRUE(h.Login());
    // The bootloader's timing is set before the reset that starts it.
    h.sim->Boot().SetTiming({20, 1000, 200});
    // Leaves a reinit request pending in the status byte, which the reset must clear to 0.
    h.Send(WriteRequest(Bank::External1, layout::StatusByte, {layout::ReinitRequest}));
    EXPECT_EQ(h.Send(Plain(Cmd::Reset)).acks, 1);
    EXPECT_TRUE(h.sim->Boot().Active());
    EXPECT_EQ(h.sim->Memory().External(layout::StatusByte), 0);
    // Every byte of the TocRecords eight-byte records is zeroed.
    for (int i = 0; i < layout::TocRecords * 8; ++i) // the log is erased
        ASSERT_EQ(h.sim->Memory().External(layout::Toc + i), 0) << i;
    // While the bootloader listens the firmware does not answer.
    EXPECT_EQ(h.Send(Plain(Cmd::Alive)).acks, 0);
    ASSERT_TRUE(WaitForSignal(&h.sim->Boot(), &Bootloader::Left, 2000));
    // Once the bootloader has left, Alive is answered without a new login.
    EXPECT_EQ(h.Send(Plain(Cmd::Alive)).frames.size(), 1u);
}

} // namespace
} // namespace lmt::sim::test
