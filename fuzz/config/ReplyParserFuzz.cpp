// lmtconfig's reader of the limiter's replies on arbitrary bytes, for each
// kind of reply; a zero byte stands for a read that timed out. Decoded
// texts stay within their fields.
#include <core/ReplyParser.h>

#include <cstdlib>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lmt::config;
    if (size == 0)
        return 0;
    const ReplyKind kinds[] = {ReplyKind::Ack, ReplyKind::Identification, ReplyKind::Table,
                               ReplyKind::Date};
    DeviceInfo device;
    DeviceTable table{};
    DeviceClock clock;
    DeviceIdentity identity;
    int advances = 0;
    ReplyParser parser(kinds[data[0] % 4],
                       {&device, &table, &clock, [&] { ++advances; }, {}, &identity});
    for (size_t i = 1; i < size; ++i)
        parser.Step(data[i] == 0 ? std::nullopt : std::optional<char>(char(data[i])));
    Check(device.LastUpdatedBy.size() <= OperatorNameLength);
    Check(identity.Firmware.size() <= 4 && identity.Model.size() <= 3);
    Check(advances <= int(size));
    return 0;
}
