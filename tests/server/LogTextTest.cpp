/*
 * Table-driven check of ConvertLogText: each row pairs a raw serial or relay trace line with the
 * exact readable text it must turn into.
 */
#include <core/LogText.h>

#include <gtest/gtest.h>

using lmt::server::ConvertLogText;

namespace {
// One row: the input line and the text expected from it.
struct Case {
    const char* in;
    const char* out;
};

// The rows cover both directions, relay lines that carry an address, lowercase hex, frames with
// unknown or too few bytes that still convert, lines that are not traces and pass through
// unchanged, and the empty string.
const Case kCases[] = {
    {"TX: $FD $05 $88 $03 $01 $23 $E7 $11 $6C $FF", "Send Read 3 bytes from EE 1; adr: 9191"},
    {"< $FD $01 $8A $03 $F3 $FF ", "Send to all: Alive"},
    {"RX: $F9", "Receive ACK"},
    {"TX: $FA", "Send NACK"},
    {"RX: $FD $08 $89 $03 $01 $23 $E7 $01 $87 $8A $A6 $09 $FF ",
     "Receive 3 bytes data from EE 1; adr: 9191"},
    {"< 192.168.1.20: $FD $08 $89 $03 $05 $00 $10 $01 $02 $03 $00 $00 $FF ",
     "Send to 192.168.1.20: 3 bytes data from DALLAS NVRAM; adr: 16"},
    {"> 10.0.0.5: $FD $06 $87 $01 $00 $00 $07 $2A $00 $00 $FF ",
     "Receive from 10.0.0.5: Write 1 bytes to internal EE; adr: 7"},
    {"> 10.0.0.5: $fd $05 $88 $03 $01 $23 $e7 $11 $6c $ff ",
     "Receive from 10.0.0.5: Read 3 bytes from EE 1; adr: 9191"},
    {"RX: $FD $05 $84 $02 $01 $07 $00 $00 $00 $FF ", "Receive Firmware info: 2.1 bld 7 SPC 0"},
    {"RX: $FD $08 $86 $01 $02 $03 $04 $05 $06 $07 $00 $00 $FF ",
     "Receive System status: $01; $02; $03; $04; $05; $06; $07"},
    {"TX: $FD $05 $88 $03 $09 $00 $01 $00 $00 $FF ", "Send Read 3 bytes from 1"}, // unknown bank
    {"TX: $FD $02 $96 $01 $00 $00 $FF ", "Send Display LED test on"},
    {"TX: $FD $02 $96 $02 $00 $00 $FF ", "Send Display LED test off"},
    {"TX: $FD $01 $81 $00 $00 $FF ", "Send Re-init RAM"},
    {"RX: $FD $01 $8E $00 $00 $FF ", "Receive ???"},
    {"TX: $FD $01 $8B $13 $D2 $FF", "Send System login"},
    {"TX: $FD", "Send ???"}, // too short: never fails
    {"Switched to port /dev/ttyS0", "Switched to port /dev/ttyS0"},
    {"Missing EOT: RX: $FD $01 $8A $03 $F3 $00 ", "Missing EOT: RX: $FD $01 $8A $03 $F3 $00 "},
    {"", ""},
};
} // namespace

TEST(LogText, ConvertsTracesAndRelayLines) {
    // Both sides are read as Latin-1, and the raw line is streamed into the failure message so a
    // failing row names itself.
    for (const Case& c : kCases)
        EXPECT_EQ(ConvertLogText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}
