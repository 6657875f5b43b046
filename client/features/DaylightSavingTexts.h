/*
 * Holds the daylight-saving window's texts as language entries, each with one text per language in
 * the order English, Dutch, French, German.
 */
#pragma once

// The daylight-saving table window.

#include <Language.h>

namespace lmt::client::txt::dst {

using E = lmt::LanguageEntry;

inline constexpr E Caption = {"Daylight daving times", "Zomertijden", "Heures d'été",
                              "Sommerzeiten"};
inline constexpr E SelectTheYear = {"Select the year", "Kies het jaar", "Choisissez l'année",
                                    "Jahr auswählen"};
inline constexpr E StartLabel = {"Daylight savings time start", "Begin zomertijd",
                                 "Début de l'heure d'été", "Beginn der Sommerzeit"};
inline constexpr E EndLabel = {"Daylight savings time end", "Einde zomertijd",
                               "Fin de l'heure d'été", "Ende der Sommerzeit"};
// Serves both as the button's caption and as the title of the message shown when filling finds
// nothing.
inline constexpr E FillFromTimeZone = {"Fill from time zone", "Invullen vanuit tijdzone",
                                       "Remplir selon le fuseau horaire",
                                       "Aus Zeitzone übernehmen"};
// Shown by FillFromTimeZone when it fills no record at all.
inline constexpr E NoSummerTime = {
    "This computer's time zone has no daylight saving time that the limiter's table can hold.",
    "De tijdzone van deze computer heeft geen zomertijd die in de tabel van de limiter past.",
    "Le fuseau horaire de cet ordinateur n'a pas d'heure d'été que la table du limiteur puisse "
    "contenir.",
    "Die Zeitzone dieses Computers hat keine Sommerzeit, die die Tabelle des Limiters aufnehmen "
    "kann."};

} // namespace lmt::client::txt::dst
