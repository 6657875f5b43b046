/*
 * Holds the table of known command bytes and the names of the memory banks. Each command entry
 * gives its monitor text, its direction, how it is routed and whether it needs write rights.
 * FindCommand and BankText are plain lookups into these two tables.
 */
#include "Commands.h"

namespace lmt {

namespace {
// Code, monitor text, sent by the device, route, needs write rights.
constexpr CommandInfo kCommands[] = {
    {0x80, "Reset system.", false, Route::None, true},
    {0x81, "Re-init RAM", false, Route::None, true},
    {0x83, "Request Firmware", false, Route::None, false},
    {0x84, "Firmware info: ", true, Route::All, false},
    {0x85, "Request system status", false, Route::None, false},
    {0x86, "System status: ", true, Route::All, false},
    {0x87, "Write ", false, Route::None, true},
    {0x88, "Read ", false, Route::None, false},
    {0x89, " bytes data from ", true, Route::Requester, false},
    {0x8A, "Alive", true, Route::All, false},
    {0x8B, "System login", false, Route::None, false},
    {0x8C, "System login 2", true, Route::Server, false},
    {0x8D, "System login 3", false, Route::None, false},
    {0x8E, "???", true, Route::All, false},
    {0x90, "???", false, Route::None, true},
    {0x91, "???", false, Route::None, true},
    {0x92, "Read firmware info", false, Route::None, false},
    {0x93, "Display firmware info", true, Route::All, false},
    {0x94, "Get display system status", false, Route::None, false},
    {0x95, "Display system status", true, Route::All, false},
    {0x96, "Display LED test on", false, Route::None, false},
    {0x9A, "???", false, Route::None, true},
    {0x9B, "Read ", false, Route::None, false},
    {0x9C, " bytes data from ", true, Route::Requester, false},
};

// The bank byte is the index: 0 is internal, 1 to 4 are the external banks and 5 is the NVRAM,
// matching the Bank constants.
constexpr const char* kBankTexts[] = {
    "internal EE; adr: ", "EE 1; adr: ", "EE 2; adr: ",
    "EE 3; adr: ",        "EE 4; adr: ", "DALLAS NVRAM; adr: ",
};
} // namespace

const CommandInfo* FindCommand(uint8_t code) {
    // Each code appears once in the table, so the first match is the only one. Bytes such as 0x82,
    // 0x8F or 0x97 fall through to nullptr.
    for (const CommandInfo& c : kCommands)
        if (c.code == code)
            return &c;
    return nullptr;
}

QString BankText(uint8_t bank) {
    // Bank 5 still has a text; bank 6 and above give an empty string.
    return bank < std::size(kBankTexts) ? QString::fromLatin1(kBankTexts[bank]) : QString();
}

} // namespace lmt
