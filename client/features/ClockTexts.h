/*
 * Holds the clock window's texts as language entries, each giving one text per language in the
 * order English, Dutch, French, German; ClockDialog picks the current one through Text and
 * Caption.
 */
#pragma once

// The clock window and "Adjust clock".

#include <Language.h>

namespace lmt::client::txt::clock {

using E = lmt::LanguageEntry;

inline constexpr E Caption = {"LMT9 System clock", "LMT9-systeemklok", "Horloge système LMT9",
                              "LMT9-Systemuhr"};
// Ends in ": " because ShowTime appends the signed seconds directly after it.
inline constexpr E Offset = {
    "Offset from this computer's clock: ", "Afwijking van de klok van deze computer: ",
    "Écart avec l'horloge de cet ordinateur : ", "Abweichung von der Uhr dieses Computers: "};
// Title of the question AdjustClock asks before writing the limiter's clock.
inline constexpr E AdjustSystemClock = {"Adjust system clock?", "Systeemklok instellen?",
                                        "Régler l'horloge système ?", "Systemuhr stellen?"};
inline constexpr E SetToSystemClock = {
    "Do you want to set the LMT clock to your systems clock?",
    "Wilt u de LMT-klok gelijkzetten met de klok van uw systeem?",
    "Voulez-vous régler l'horloge du LMT sur l'horloge de votre système ?",
    "Möchten Sie die LMT-Uhr nach der Uhr Ihres Systems stellen?"};

} // namespace lmt::client::txt::clock
