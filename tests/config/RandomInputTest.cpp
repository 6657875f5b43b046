// Every reader of outside bytes takes arbitrary input without harm: the reply
// reader, the configuration file and the simulator's command reader.
#include <core/ConfigFile.h>
#include <core/ReplyParser.h>
#include <lmt67/Lmt67Device.h>

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace lmt::config;
using lmt::sim::Lmt67Device;

namespace {

// Mostly characters of the protocol, so that frames often get far.
char RandomChar(QRandomGenerator& rng) {
    // About one character in eight is any byte at all; the rest come from the protocol alphabet,
    // and sizeof minus 1 leaves out the terminating null.
    static const char alphabet[] = ":ITDOK2C0123456789ABCDEFWR ";
    return rng.bounded(8) == 0 ? char(rng.bounded(256))
                               : alphabet[rng.bounded(int(sizeof alphabet) - 1)];
}

} // namespace

TEST(RandomInput, ReplyReader) {
    QRandomGenerator rng(67);
    // One fresh parser per reply kind takes 200000 steps, about one in 20 of them an empty read,
    // and the decoded name must never grow beyond 32 characters.
    for (ReplyKind kind :
         {ReplyKind::Ack, ReplyKind::Identification, ReplyKind::Table, ReplyKind::Date}) {
        DeviceInfo device;
        DeviceTable table{};
        DeviceClock clock;
        int advances = 0;
        ReplyParser parser(kind, {&device, &table, &clock, [&] { ++advances; }, {}, {}});
        for (int i = 0; i < 200000; ++i)
            parser.Step(rng.bounded(20) == 0 ? std::nullopt : std::optional<char>(RandomChar(rng)));
        EXPECT_LE(device.LastUpdatedBy.size(), 32);
    }
}

TEST(RandomInput, ConfigurationFile) {
    QRandomGenerator rng(538);
    for (int i = 0; i < 2000; ++i) {
        QByteArray data(int(rng.bounded(700)), '\0');
        for (char& c : data)
            c = char(rng.bounded(256));
        ConfigImage image;
        // Defaults go in first so the image starts from valid values; only when decoding reports
        // success must every bypass period have valid start and end dates.
        ResetToDefaults(image, QDate(2026, 1, 1), QString());
        if (!DecodeConfigFile(data, image, QDate(2026, 1, 1)))
            continue;
        for (const BypassPeriod& p : image.Bypass) {
            EXPECT_TRUE(p.Start.isValid() && p.End.isValid());
        }
    }
}

TEST(RandomInput, SimulatorCommandReader) {
    QRandomGenerator rng(300);
    Lmt67Device device([] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0)); });
    qint64 ms = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray chunk;
        for (int n = int(rng.bounded(40)); n > 0; --n)
            chunk += RandomChar(rng);
        // Time moves on by 0 to 49 ms before each chunk of up to 39 characters, and every reply
        // the device gives must begin with ':'.
        ms += rng.bounded(50);
        for (const QByteArray& reply : device.Feed(chunk, ms))
            EXPECT_TRUE(reply.startsWith(':'));
        device.TakeLog();
    }
}
