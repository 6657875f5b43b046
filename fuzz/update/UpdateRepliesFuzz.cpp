// The readers of the update server's replies on arbitrary bytes: lines, the
// whole text, the firmware version, serial numbers and the external address
// read from each line, and lmtconfig's comparison. What they give stays
// within what the reply held and what the programs can take.
#include <core/UpdateReplies.h>

#include <QByteArray>

#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

using namespace lmt::update;

void CheckLine(const QString& line) {
    Check(!line.contains(u'\n'));

    const LimiterFirmware latest = LatestFirmwareFromLine(line);
    Check(latest.high <= 9 && latest.low <= 9 && latest.build <= 9 && latest.spc == 0);
    if (!line.startsWith(QLatin1String(LatestFirmwarePrefix)))
        Check(latest.high == 0 && latest.low == 0 && latest.build == 0);
    // Never newer than itself; of two versions at most one is the newer.
    Check(!IsNewerFirmware(latest, latest));
    const LimiterFirmware other{uint8_t(line.size() % 10), uint8_t(line.size() % 7), 3, 0};
    Check(!(IsNewerFirmware(latest, other) && IsNewerFirmware(other, latest)));

    if (const std::optional<qint64> serial = SerialFromLine(line)) {
        Check(line.startsWith(QLatin1String(SerialPrefix)));
        // The number reads back the same from its own decimal form.
        Check(SerialFromLine(QLatin1String(SerialPrefix) + QString::number(*serial)) == serial);
        if (FitsSerialNumber(*serial))
            Check(*serial >= 0 && *serial < qint64(NoSerialNumber));
    }

    if (const std::optional<QString> address = AddressFromLine(line)) {
        Check(line.startsWith(QLatin1String(AddressPrefix)));
        Check(address->size() <= 15);
        Check(line.contains(*address));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString text = ReplyText(reply);
    Check(text.size() <= reply.size());
    Check(reply.isEmpty() == text.isEmpty());

    const QStringList lines = ReplyLines(reply);
    Check(lines.size() <= reply.count('\n') + 1);
    Check(reply.isEmpty() == lines.isEmpty());
    for (const QString& line : lines)
        CheckLine(line);

    // A version named is three digits with dots between, from an "FWV: " line.
    const QString version = LatestVersionText(reply);
    Check(version.isEmpty() || (version.size() == 5 && version[1] == u'.' && version[3] == u'.'));
    Check(version.isEmpty() || text.contains(QLatin1String(LatestFirmwarePrefix)));

    Check(ConfigUpToDate(reply) == (reply == QByteArray(ConfigUpToDateReply)));
    return 0;
}
