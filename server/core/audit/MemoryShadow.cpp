#include "audit/MemoryShadow.h"

#include "Commands.h"
#include "MemoryMap.h"

namespace lmt::server {

bool MemoryShadow::Kept(const MemoryCell& cell) {
    if (cell.display)
        return cell.bank == Bank::Internal;
    if (cell.bank == Bank::Internal)
        return true;
    return cell.bank == Bank::External1 && cell.address < mem::EventTable.address;
}

void MemoryShadow::Learn(MemoryCell at, const QByteArray& bytes) {
    for (const char b : bytes) {
        if (Kept(at))
            bytes_.insert(at.Key(), uint8_t(b));
        at = at.Next();
    }
}

std::optional<uint8_t> MemoryShadow::Byte(const MemoryCell& cell) const {
    const auto it = bytes_.constFind(cell.Key());
    if (it == bytes_.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QByteArray> MemoryShadow::Known(MemoryCell at, int count) const {
    QByteArray out;
    for (int i = 0; i < count; ++i, at = at.Next()) {
        const auto b = Byte(at);
        if (!b)
            return std::nullopt;
        out += char(*b);
    }
    return out;
}

} // namespace lmt::server
