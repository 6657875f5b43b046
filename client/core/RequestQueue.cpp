#include <core/RequestQueue.h>

#include <Commands.h>
#include <Frame.h>

#include <QLoggingCategory>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcQueue, "lmt.client.queue")

namespace {
struct Place {
    uint8_t bank;
    uint8_t high;
    uint8_t low;
};

std::optional<Place> PlaceOf(uint8_t area, int32_t address, uint8_t count, bool display) {
    if (count < 1 || count > MaxRequestBytes || address < 0)
        return std::nullopt;
    if (display && area != Area::Internal)
        return std::nullopt;
    switch (area) {
    case Area::Internal:
        if (address > 0xFF)
            return std::nullopt;
        return Place{Bank::Internal, 0, uint8_t(address)};
    case Area::Nvram:
        if (address > 0xFF)
            return std::nullopt;
        return Place{Bank::Nvram, 0, uint8_t(address)};
    case Area::External: {
        if (address > 0x3FFFF)
            return std::nullopt;
        const uint8_t bank = uint8_t(1 + address / 65536);
        const int32_t offset = address - 65536 * (bank - 1);
        return Place{bank, uint8_t(offset / 256), uint8_t(offset % 256)};
    }
    default:
        return std::nullopt;
    }
}
} // namespace

std::optional<LimiterMessage> MakeReadRequest(uint8_t area, int32_t address, uint8_t count,
                                              bool display) {
    const auto place = PlaceOf(area, address, count, display);
    if (!place)
        return std::nullopt;
    LimiterMessage m;
    m.Length = 5;
    m.Data[1] = display ? Cmd::DisplayRead : Cmd::Read;
    m.Data[2] = count;
    m.Data[3] = place->bank;
    m.Data[4] = place->high;
    m.Data[5] = place->low;
    CalculateCRC(m);
    return m;
}

std::optional<LimiterMessage> MakeWriteRequest(uint8_t area, int32_t address,
                                               const uint8_t* data, uint8_t count, bool display) {
    const auto place = PlaceOf(area, address, count, display);
    if (!place || !data)
        return std::nullopt;
    LimiterMessage m;
    m.Length = uint8_t(count + 5);
    m.Data[1] = display ? Cmd::DisplayWrite : Cmd::Write;
    m.Data[2] = count;
    m.Data[3] = place->bank;
    m.Data[4] = place->high;
    m.Data[5] = place->low;
    for (int i = 0; i < count; ++i)
        m.Data[size_t(6 + i)] = data[i];
    CalculateCRC(m);
    return m;
}

QByteArray FrameLine(const LimiterMessage& message) {
    return FrameToLine(message).toLatin1() + "\r\n";
}

int RequestQueue::FindFreeTXMessageSlot() const {
    for (int i = 0; i < TransmitSlotCount; ++i)
        if (!slots_[size_t(i)].InUse)
            return i + 1;
    return -1;
}

bool RequestQueue::Queue(const LimiterMessage& message) {
    // The queue is emptied by every call, so a free slot is always found; the
    // check only guards against a caller that queues from inside a send.
    const int number = FindFreeTXMessageSlot();
    if (number < 0) {
        qCWarning(lcQueue) << "no free transmit slot; message dropped";
        return false;
    }
    TXMessageSlot& slot = slots_[size_t(number - 1)];
    slot.Message = message;
    CalculateCRC(slot.Message);
    slot.InUse = true;
    return SendMessageToLMT();
}

bool RequestQueue::QueueCommand(uint8_t command) {
    LimiterMessage m;
    m.Length = 1;
    m.Data[1] = command;
    return Queue(m);
}

bool RequestQueue::SendMessageToLMT() {
    bool allWritten = true;
    for (TXMessageSlot& slot : slots_) {
        if (!slot.InUse)
            continue;
        if (!writer_ || !writer_(FrameLine(slot.Message))) {
            qCDebug(lcQueue) << "not connected; message" << Qt::hex << slot.Message.Command()
                             << "dropped";
            allWritten = false;
        }
        slot.InUse = false;
    }
    return allWritten;
}

} // namespace lmt::client
