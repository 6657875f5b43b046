// The dispatcher: the routing table of memory answers, decoding, the status
// texts, the consumers, and the no-data watchdog.

#include "ClientRig.h"

#include <core/ClientTexts.h>
#include <core/Dispatcher.h>
#include <core/MemoryRoutes.h>

#include <Frame.h>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::ClientRig;
using lmt::test::ReadAnswer;

namespace {

// FromBytes leaves Data[0] alone and stores the command and its parameters from Data[1] onward, so
// Data[2] is the first parameter. CalculateCRC runs last, once Length and every byte are in place.
LimiterMessage FromBytes(const std::vector<uint8_t>& bytes) {
    LimiterMessage m;
    // The byte count is cut to uint8_t; every row here is far below 256 bytes.
    m.Length = uint8_t(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        m.Data[1 + i] = bytes[i];
    CalculateCRC(m);
    return m;
}

// --- Routing table ----------------------------------------------------------------

struct RouteRow {
    // The bank, start address and byte count of one read answer, and the route the table must give
    // for exactly that triple.
    uint8_t bank;
    uint16_t address;
    uint8_t count;
    MemoryRoute route;
};

// Each RouteRow becomes its own test instance, so a failing boundary is reported alone.
class RouteTable : public ::testing::TestWithParam<RouteRow> {};

TEST_P(RouteTable, FirstMatchingRowWins) {
    const RouteRow& r = GetParam();
    // The message adds the bank and the hex address, so a failing row can be found in the long
    // list below.
    EXPECT_EQ(RouteMemoryAnswer(r.bank, r.address, r.count), r.route)
        << "bank " << int(r.bank) << " address " << std::hex << r.address;
}

using R = MemoryRoute;
// Many rows come in pairs that straddle a boundary. Owner information still takes 0x3095 but not
// 0x3096. The pointer blocks end before 0x70C. Bank 0 address 3 is alive time but address 4 is
// Illegal. Count matters too: bank 1 address 4 is ServiceOutputLevel for one byte but Illegal for
// two. Banks 2 and 4 both route to LevelSamples, while banks 6 and 0 address 0 fall through to
// Illegal.
INSTANTIATE_TEST_SUITE_P(
    Rows, RouteTable,
    ::testing::Values(
        RouteRow{1, 0x3000, 5, R::OwnerInformation}, RouteRow{1, 0x3095, 1, R::OwnerInformation},
        RouteRow{1, 0x3096, 1, R::Illegal}, RouteRow{1, 0x2400, 8, R::ServiceNotes},
        RouteRow{1, 0x2500, 8, R::ServiceNotes}, RouteRow{1, 0x2FB7, 1, R::ServiceNotes},
        RouteRow{1, 0x23E7, 3, R::SerialNumber}, RouteRow{1, 0x23E8, 1, R::SerialNumber},
        RouteRow{1, 0x700, 4, R::EventPointers}, RouteRow{1, 0x704, 6, R::SamplePointers},
        RouteRow{1, 0x70A, 2, R::FatPointers}, RouteRow{1, 0x70C, 1, R::Illegal},
        RouteRow{0, 1, 6, R::AliveTimePowerCycles}, RouteRow{0, 3, 1, R::AliveTimePowerCycles},
        RouteRow{0, 4, 3, R::Illegal}, RouteRow{0, 32, 3, R::GraduationDate},
        RouteRow{0, 34, 1, R::GraduationDate}, RouteRow{0, 35, 1, R::Illegal},
        RouteRow{1, 0x2002, 5, R::UploadHistory}, RouteRow{1, 0x23E6, 1, R::UploadHistory},
        RouteRow{1, 0x260A, 1, R::ServiceNotes}, RouteRow{1, 0x2000, 1, R::DisplayLanguage},
        RouteRow{1, 0x2001, 1, R::Illegal}, RouteRow{1, 0, 6, R::SettingsFirstBlock},
        RouteRow{1, 7, 3, R::SettingsSecondBlock}, RouteRow{1, 4, 1, R::ServiceOutputLevel},
        RouteRow{1, 4, 2, R::Illegal}, RouteRow{1, 0x100, 8, R::TimeSlotTimes},
        RouteRow{1, 0x137, 1, R::TimeSlotTimes}, RouteRow{1, 0x138, 4, R::TimeSlotAttenuations},
        RouteRow{1, 0x153, 1, R::TimeSlotAttenuations}, RouteRow{1, 0x154, 1, R::Illegal},
        RouteRow{1, 0x200, 8, R::DaylightSavingTable},
        RouteRow{1, 0x2FF, 1, R::DaylightSavingTable}, RouteRow{5, 0, 7, R::Clock},
        RouteRow{5, 7, 1, R::Illegal}, RouteRow{1, 0x400, 8, R::TableOfContents},
        RouteRow{1, 0x5FF, 1, R::TableOfContents}, RouteRow{1, 0x4000, 8, R::EventTable},
        RouteRow{1, 0xFFF8, 8, R::EventTable}, RouteRow{2, 0x0000, 8, R::LevelSamples},
        RouteRow{4, 0xFFFE, 2, R::LevelSamples}, RouteRow{6, 0, 1, R::Illegal},
        RouteRow{0, 0, 1, R::Illegal}));

// Only three exact (bank, address, count) reads are routed. The same address with another count
// (1, 3 instead of 1, 6), another bank, or another address is dropped.
TEST(DisplayRoutes, OnlyThreeReadsAreUsed) {
    EXPECT_EQ(RouteDisplayAnswer(0, 1, 6), DisplayRoute::AliveTimePowerCycles);
    EXPECT_EQ(RouteDisplayAnswer(0, 7, 8), DisplayRoute::Settings);
    EXPECT_EQ(RouteDisplayAnswer(0, 15, 1), DisplayRoute::IntegrationTime);
    EXPECT_EQ(RouteDisplayAnswer(0, 1, 3), DisplayRoute::Dropped);
    EXPECT_EQ(RouteDisplayAnswer(1, 1, 6), DisplayRoute::Dropped);
    EXPECT_EQ(RouteDisplayAnswer(0, 0x101, 6), DisplayRoute::Dropped);
}

// The count parameter must not exceed the bytes the message carries. Otherwise no MemoryAnswer is
// built.
TEST(MemoryAnswers, CountMustFitTheMessage) {
    EXPECT_TRUE(MemoryAnswerFromMessage(ReadAnswer(1, 0x23E7, {1, 2, 3})).has_value());
    LimiterMessage lying = ReadAnswer(1, 0x23E7, {1, 2, 3});
    // Data[2] is the count parameter (see FromBytes), so 11 is claimed while only three data bytes
    // follow.
    lying.Data[2] = 11; // claims more bytes than it carries
    EXPECT_FALSE(MemoryAnswerFromMessage(lying).has_value());
    // Bank 3 with address 0x1234 must give linear address 0x21234 and area 1.
    const auto a = MemoryAnswerFromMessage(ReadAnswer(3, 0x1234, {9}));
    EXPECT_EQ(a->LinearAddress(), 0x21234);
    EXPECT_EQ(a->Area(), 1);
}

// --- Decoding ------------------------------------------------------------------------

struct DecodeRow {
    // The first byte is the command; the rest are its parameters, without CRC.
    std::vector<uint8_t> bytes; // command and parameters
    // The single Arrival kind this message must decode to.
    Arrival::Kind kind;
    // Whether the decoded Arrival carries a MemoryAnswer at all.
    bool hasAnswer;
};

class DecodeTable : public ::testing::TestWithParam<DecodeRow> {};

// Each row checks both the kind and whether an answer is attached. An illegal answer can come with
// or without one.
TEST_P(DecodeTable, EachMessageSaysOneThing) {
    const DecodeRow& r = GetParam();
    const Arrival a = DecodeArrival(FromBytes(r.bytes));
    EXPECT_EQ(a.kind, r.kind);
    EXPECT_EQ(a.answer.has_value(), r.hasAnswer);
}

using K = Arrival::Kind;
// Length decides several rows. 0x84 needs four version bytes: with three it decodes to Nothing.
// 0x86 with one parameter is Nothing, but with seven it is a limiter status. A well-formed 0x89
// answer for bank 6, which has no route, is IllegalAnswer with its answer kept. A 0x89 whose count
// of 11 exceeds its one data byte is IllegalAnswer without an answer. The same lie in a 0x9C
// display answer yields Nothing instead.
INSTANTIATE_TEST_SUITE_P(
    Messages, DecodeTable,
    ::testing::Values(DecodeRow{{0x8A}, K::Alive, false},
                      DecodeRow{{0x84, 2, 1, 7, 0}, K::LimiterFirmware, false},
                      DecodeRow{{0x84, 2, 1, 7}, K::Nothing, false},
                      DecodeRow{{0x93, 1, 0, 3, 0}, K::DisplayFirmware, false},
                      DecodeRow{{0x86, 0x41}, K::Nothing, false},
                      DecodeRow{{0x86, 0, 0, 192, 192, 192, 40, 0}, K::LimiterStatus, false},
                      DecodeRow{{0x95}, K::DisplayStatus, false},
                      DecodeRow{{0x89, 3, 1, 0x23, 0xE7, 1, 2, 3}, K::MemoryAnswer, true},
                      DecodeRow{{0x89, 1, 6, 0, 0, 1}, K::IllegalAnswer, true},         // no row
                      DecodeRow{{0x89, 11, 1, 0x23, 0xE7, 1}, K::IllegalAnswer, false}, // lies
                      DecodeRow{{0x9C, 1, 0, 0, 15, 7}, K::DisplayAnswer, true},
                      DecodeRow{{0x9C, 11, 0, 0, 15, 7}, K::Nothing, false},
                      DecodeRow{{0x8E, 1}, K::UnknownData, false}));

// Each decoded field is taken from its own position. The four version bytes fill the
// FirmwareVersion in order, and the read data 25, 6, 30 arrive as 0x19 0x06 0x1E. Status bytes
// 0x40 and 0x01 give a Muted verdict, matching the "Cover opened" row of the status table. The
// dump writes each byte as "$XX " with a trailing space.
TEST(DecodeArrival, FieldsComeFromTheirBytes) {
    const Arrival firmware = DecodeArrival(LimiterMessage::Make({0x84, 2, 1, 7, 3}));
    EXPECT_EQ(firmware.firmware, (FirmwareVersion{2, 1, 7, 3}));
    const Arrival read = DecodeArrival(ReadAnswer(0, 32, {25, 6, 30}));
    EXPECT_EQ(read.memoryRoute, MemoryRoute::GraduationDate);
    EXPECT_EQ(read.answer->data, QByteArray("\x19\x06\x1e", 3));
    const Arrival status = DecodeArrival(LimiterMessage::Make({0x86, 0x40, 0x01, 1, 2, 3, 40, 0}));
    EXPECT_EQ(status.status.microphone, 40);
    EXPECT_EQ(status.verdict.cover, CoverMute::Muted);
    EXPECT_EQ(DecodeArrival(LimiterMessage::Make({0x8E, 1})).dump, QStringLiteral("$8E $01 "));
}

// The record starts as state 4, microphone connected, values 1-4. The short message {3, 0, 9} must
// leave it at state 8, disconnected, with only the first value replaced by 9. A message with state
// 7 then changes nothing.
TEST(DecodeArrival, ShortDisplayStatusChangesOnlyTheFieldsItCarries) {
    DisplayStatusRecord record{4, true, {1, 2, 3, 4}};
    DecodeArrival(LimiterMessage::Make({0x95, 3, 0, 9})).display.ApplyTo(record);
    EXPECT_EQ(record.stateCode, 8);
    EXPECT_FALSE(record.microphoneConnected);
    EXPECT_EQ(record.values, (std::array<uint8_t, 4>{9, 2, 3, 4}));
    DecodeArrival(LimiterMessage::Make({0x95, 7})).display.ApplyTo(record); // unknown state
    EXPECT_EQ(record.stateCode, 8);
    EXPECT_FALSE(record.microphoneConnected);
}

// --- Status texts ---------------------------------------------------------------------

struct StatusRow {
    // The three status bytes fed to EvaluateLimiterStatus; all other LimiterStatus fields keep
    // their defaults.
    uint8_t s1, s2, s3;
    // The expected entry 0 of the verdict's text set.
    const char* text;
    // The expected cover-mute verdict: Muted, NotMuted or Unchanged.
    CoverMute cover;
};

class StatusTable : public ::testing::TestWithParam<StatusRow> {};

// Only status1-3 are set, so the verdict here depends on these three bytes alone.
TEST_P(StatusTable, FirstMatchingTestWins) {
    const StatusRow& r = GetParam();
    LimiterStatus s;
    s.status1 = r.s1;
    s.status2 = r.s2;
    s.status3 = r.s3;
    const StatusVerdict v = EvaluateLimiterStatus(s);
    EXPECT_STREQ((*v.text)[0], r.text);
    EXPECT_EQ(v.cover, r.cover);
}

// Order encodes precedence. 0x41 reports the power supply before anything else, and 0x40 with 0x10
// reports the VCA ahead of the cover. 0x40 with 0x01 is the only Muted row, whereas 0x18 with 0x01
// gives "Configuration invalid" because 0x40 is unset. With status2 0x20, status3 decides between
// "Sanction active" and correct operation. NotMuted appears only with the operating-correctly
// text.
INSTANTIATE_TEST_SUITE_P(
    Rows, StatusTable,
    ::testing::Values(
        StatusRow{0x41, 0, 0, "Critical failure: Power-supply defective!", CoverMute::Unchanged},
        StatusRow{0x20, 0, 0, "Audio muted: VCA failed", CoverMute::Unchanged},
        StatusRow{0x40, 0x10, 0, "Audio muted: VCA failed", CoverMute::Unchanged},
        StatusRow{0x40, 0x08, 0, "Hardware failure!", CoverMute::Unchanged},
        StatusRow{0x40, 0x01, 0, "Audio muted: Cover opened", CoverMute::Muted},
        StatusRow{0x18, 0x01, 0, "Configuration invalid", CoverMute::Unchanged},
        StatusRow{0x08, 0, 0, "Audio attenuated: Microphone failed", CoverMute::Unchanged},
        StatusRow{0x80, 0x02, 0, "Memory full", CoverMute::Unchanged},
        StatusRow{0, 0x06, 0, "TEST-MODE", CoverMute::Unchanged},
        StatusRow{0, 0x24, 1, "Not graduated", CoverMute::Unchanged},
        StatusRow{0, 0x20, 1, "Sanction active", CoverMute::Unchanged},
        StatusRow{0, 0x20, 0, "LMT operating correctly", CoverMute::NotMuted},
        StatusRow{0, 0, 0, "LMT operating correctly", CoverMute::NotMuted}));

// --- Consumers ----------------------------------------------------------------------------

TEST(Dispatcher, AnswersGoToActiveConsumersOfTheirRowOnly) {
    // Consumers are added only after login, so the answers sent below reach a logged-in
    // dispatcher.
    ClientRig rig;
    ASSERT_TRUE(rig.Login());
    bool visible = false;
    QList<MemoryAnswer> graduation, notes;
    auto dialog = std::make_unique<QObject>();
    // A consumer is keyed by route and bound to an owner object. The first lambda is a predicate
    // consulted per answer; the second receives the answer.
    rig.core->Dispatch().AddMemoryConsumer(
        MemoryRoute::GraduationDate, dialog.get(), [&] { return visible; },
        [&](const MemoryAnswer& a) { graduation << a; });
    rig.core->Dispatch().AddMemoryConsumer(
        MemoryRoute::ServiceNotes, dialog.get(), [] { return true; },
        [&](const MemoryAnswer& a) { notes << a; });

    // While the predicate returns false the graduation answer is discarded, not queued for later.
    rig.server.SendFrame(ReadAnswer(0, 32, {25, 6, 30}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_TRUE(graduation.isEmpty()); // dialog hidden: dropped

    visible = true;
    rig.server.SendFrame(ReadAnswer(0, 32, {25, 6, 30}));
    // Address 0x2500 in bank 1 must reach only the ServiceNotes consumer.
    rig.server.SendFrame(ReadAnswer(1, 0x2500, {1})); // service notes, not upload history
    ASSERT_TRUE(rig.Settle());
    ASSERT_EQ(graduation.size(), 1);
    EXPECT_EQ(graduation[0].data, QByteArray("\x19\x06\x1e", 3));
    EXPECT_EQ(notes.size(), 1);

    // Destroying the owner object must unregister both consumers, so the third answer reaches no
    // callback even though visible is still true.
    dialog.reset(); // the dialog is gone: so are its consumers
    rig.server.SendFrame(ReadAnswer(0, 32, {25, 6, 30}));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(graduation.size(), 1);
}

TEST(NoDataWatchdog, TwoReadingDialogsAreAskedAboutInWatchOrder) {
    ProgramLanguage language;
    ScriptedPrompts prompts;
    NoDataWatchdog watchdog(prompts, language);
    ReadingData settings(watchdog, ReadingData::Settings);
    // Owners is constructed after settings yet must be prompted first.
    ReadingData owners(watchdog, ReadingData::Owners); // registered later, asked first
    ReadingData hidden(watchdog, ReadingData::TimeSlots);
    int ownersClosed = 0, settingsClosed = 0;
    QObject::connect(&owners, &ReadingData::CloseRequested, [&] { ++ownersClosed; });
    QObject::connect(&settings, &ReadingData::CloseRequested, [&] { ++settingsClosed; });

    // With reads of 2 and 5 answers begun, the watchdog interval is expected to be 8000 ms.
    settings.Begin(2);
    owners.Begin(5);
    EXPECT_EQ(watchdog.Interval(), 8000);
    // Scripted answers are consumed in the order prompts are shown, so No goes to owners and Yes
    // to settings.
    prompts.Script(Prompts::No);  // owners: give up
    prompts.Script(Prompts::Yes); // settings: wait
    watchdog.Expire();

    ASSERT_EQ(prompts.Log().size(), 2);
    for (const auto& asked : prompts.Log()) {
        EXPECT_EQ(asked.caption, QStringLiteral("Dataflow interrupted"));
        EXPECT_EQ(asked.text, QStringLiteral("Do you want to wait?"));
    }
    // Only the dialog that answered No asks to close. The one that chose to wait keeps the
    // watchdog active, and no read abort is left set.
    EXPECT_EQ(ownersClosed, 1);
    EXPECT_EQ(settingsClosed, 0);
    EXPECT_TRUE(watchdog.Active());
    EXPECT_FALSE(watchdog.ReadAbort());
}

// Begin(3) expects three answers, so the first Step neither finishes nor hides the panel.
TEST(NoDataWatchdog, AnswersCountDownAndAnAbortFinishesAtOnce) {
    ProgramLanguage language;
    ScriptedPrompts prompts;
    NoDataWatchdog watchdog(prompts, language);
    ReadingData reading(watchdog, ReadingData::Settings);
    int finished = 0;
    QObject::connect(&reading, &ReadingData::Finished, [&] { ++finished; });
    reading.Begin(3);
    EXPECT_FALSE(reading.Step());
    EXPECT_TRUE(reading.PanelVisible());
    // Setting the abort makes the next Step finish at once. It hides the panel, clears the abort
    // flag and emits Finished exactly once.
    watchdog.SetReadAbort(true);
    EXPECT_TRUE(reading.Step());
    EXPECT_FALSE(reading.PanelVisible());
    EXPECT_FALSE(watchdog.ReadAbort());
    EXPECT_EQ(finished, 1);
    // After finishing, further answers return false and never emit Finished again.
    EXPECT_FALSE(reading.Step()); // late answers for a hidden panel count nothing
    EXPECT_EQ(finished, 1);
}

} // namespace
