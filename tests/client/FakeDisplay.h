/*
 * Simulates a display unit for client tests by answering frames that arrive through a FakeServer.
 * The constructor installs Take as the server's frame handler, so it replaces any handler set
 * before. Take answers firmware queries, stores memory writes and answers memory reads from a
 * 256-byte array. Appear pushes an unsolicited status frame.
 */
#pragma once

// A display unit behind the fake server: its firmware report, reads of its
// memory, writes kept, every frame recorded.

#include "FakeServer.h"

#include <array>

namespace lmt::test {

class FakeDisplay {
public:
    explicit FakeDisplay(FakeServer& server) : server_(server) {
        const uint8_t settings[9] = {255, 98, 255, 180, 1, 9, 7, 4, 10};
        // Seeds bytes 7 to 15 of memory, so reads there return these nine values instead of zero.
        std::copy(settings, settings + 9, memory.begin() + 7);
        server_.onFrame = [this](const LimiterMessage& m) { Take(m); };
    }
    std::array<uint8_t, 256> memory{};
    uint8_t firmware[4] = {1, 2, 0, 0};
    bool silent = false;
    QList<LimiterMessage> received;

    // The display answers from now on: its status message.
    void Appear() { server_.SendFrame(LimiterMessage::Make({0x95, 2, 1, 40, 0, 0, 0})); }

private:
    void Take(const LimiterMessage& m) {
        received << m;
        // Frames are recorded even while silent; only the answers are suppressed.
        if (silent)
            return;
        if (m.Command() == 0x92)
            server_.SendFrame(
                LimiterMessage::Make({0x93, firmware[0], firmware[1], firmware[2], firmware[3]}));
        if (m.Command() == 0x9A)
            for (int i = 0; i < m.Data[2] && m.Data[5] + i < 256; ++i)
                memory[size_t(m.Data[5] + i)] = m.Data[size_t(6 + i)];
        if (m.Command() == 0x9B) {
            LimiterMessage a;
            a.Length = uint8_t(5 + m.Data[2]);
            a.Data[1] = 0x9C;
            // The answer echoes the request's bytes 2 to 5 (count and address) under command 0x9C.
            for (int i = 2; i <= 5; ++i)
                a.Data[size_t(i)] = m.Data[size_t(i)];
            for (int i = 0; i < m.Data[2]; ++i)
                a.Data[size_t(6 + i)] = memory[size_t((m.Data[5] + i) & 0xFF)];
            CalculateCRC(a);
            server_.SendFrame(a);
        }
    }
    FakeServer& server_;
};

} // namespace lmt::test
