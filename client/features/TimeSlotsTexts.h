/*
 * Holds the time-slot dialog's fixed texts as LanguageEntry constants. Each entry lists the same
 * text in English, Dutch, French and German, in that order, and the language index picks one of
 * them. The entries are inline constexpr, so every file that includes this header shares one
 * definition with no setup at run time. The three numbered slot captions are separate entries, not
 * one pattern filled with a number.
 */
#pragma once

// The time-slot dialog's captions and messages in English, Dutch, French and
// German; the day names are the core's (core/SettingsTexts.h).

#include <Language.h>

namespace lmt::client::txt::timeslots {

using E = lmt::LanguageEntry;

// The dialog's title; the other captions here label its fields and rows in the same way.
inline constexpr E Caption = {"Time slots", "Tijdsloten", "Plages horaires", "Zeitfenster"};
inline constexpr E Timeslot1 = {"Timeslot 1", "Tijdslot 1", "Plage 1", "Zeitfenster 1"};
inline constexpr E Timeslot2 = {"Timeslot 2", "Tijdslot 2", "Plage 2", "Zeitfenster 2"};
inline constexpr E Timeslot3 = {"Timeslot 3", "Tijdslot 3", "Plage 3", "Zeitfenster 3"};
inline constexpr E StartTime = {"Start time", "Begintijd", "Heure de début", "Startzeit"};
inline constexpr E Attenuation = {"Attenuation", "Demping", "Atténuation", "Dämpfung"};
// The entry is split over two source lines only for width; it holds four strings like the rest.
inline constexpr E PreviousDay = {"Timeslot 3 previous day", "Tijdslot 3 vorige dag",
                                  "Plage 3 de la veille", "Zeitfenster 3 des Vortags"};
// A short title, with InvalidData below as the longer sentence of the same problem.
inline constexpr E IllegalTimeslots = {"Illegal timeslot(s)", "Ongeldig(e) tijdslot(en)",
                                       "Plage(s) horaire(s) non valide(s)",
                                       "Ungültige(s) Zeitfenster"};
// The French text is two adjacent string literals, which the compiler joins into one; the space
// before the '!' follows French punctuation.
inline constexpr E InvalidData = {"One or more timeslots contain invalid data!",
                                  "Een of meer tijdsloten bevatten ongeldige gegevens!",
                                  "Une ou plusieurs plages horaires contiennent des données "
                                  "non valides !",
                                  "Ein oder mehrere Zeitfenster enthalten ungültige Daten!"};

} // namespace lmt::client::txt::timeslots
