/*
 * Builds read and write messages for the limiter and sends queued messages as text lines through a
 * writer callback. MakeReadRequest and MakeWriteRequest check the count and area, then fill the
 * command, count and wire address. Queue puts a message into a free transmit slot.
 * SendMessageToLMT then writes every slot in use and frees it, so the slots are empty again after
 * each Queue.
 */
#include <core/RequestQueue.h>

#include <Commands.h>
#include <Frame.h>
#include <MemoryMap.h>

#include <QLoggingCategory>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcQueue, "lmt.client.queue")

namespace {
std::optional<mem::WireAddress> PlaceOf(uint8_t area, int32_t address, uint8_t count,
                                        bool display) {
    // count must be from 1 to MaxRequestBytes, and display requests may only address the Internal
    // area.
    if (count < 1 || count > MaxRequestBytes)
        return std::nullopt;
    if (display && area != mem::Area::Internal)
        return std::nullopt;
    return mem::ToWire(area, address);
}
} // namespace

std::optional<LimiterMessage> MakeReadRequest(uint8_t area, int32_t address, uint8_t count,
                                              bool display) {
    const auto place = PlaceOf(area, address, count, display);
    if (!place)
        return std::nullopt;
    LimiterMessage m;
    // Length 5 covers Data[1..5]: the command, the count, then the bank, high and low bytes of the
    // wire address.
    m.Length = 5;
    m.Data[1] = display ? Cmd::DisplayRead : Cmd::Read;
    m.Data[2] = count;
    m.Data[3] = place->bank;
    m.Data[4] = place->high;
    m.Data[5] = place->low;
    CalculateCRC(m);
    return m;
}

std::optional<LimiterMessage> MakeWriteRequest(uint8_t area, int32_t address, const uint8_t* data,
                                               uint8_t count, bool display) {
    const auto place = PlaceOf(area, address, count, display);
    if (!place || !data)
        return std::nullopt;
    LimiterMessage m;
    // The data follows the address from Data[6] on; a count of 3 gives Length 8, with the data in
    // Data[6..8].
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
    // The frame text becomes Latin-1 bytes ending in CR LF.
    return FrameToLine(message).toLatin1() + "\r\n";
}

int RequestQueue::FindFreeTXMessageSlot() const {
    // Slot numbers are 1-based, so slot i is reported as i + 1; -1 means every slot is in use.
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
    // The CRC is computed again here, so the message is sent with a CRC that matches its bytes.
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
        // A slot is freed whether or not its write succeeded, so a failed message is dropped, not
        // retried; false means at least one message was not written.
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
