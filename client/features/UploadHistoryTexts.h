/*
 * Holds the upload history window's fixed texts as LanguageEntry constants, each in English,
 * Dutch, French and German order. The dialog ties them to its title, its two group boxes, the
 * telephone caption and the four mark labels, and SelectADate becomes the placeholder of the date
 * box.
 */
#pragma once

// The upload history window.

#include <Language.h>

namespace lmt::client::txt::history {

using E = lmt::LanguageEntry;

// The window title names installer information, the group the dialog shows for the chosen date.
inline constexpr E Caption = {"Installer information", "Installateursinformatie",
                              "Informations sur l'installateur", "Installateur-Informationen"};
inline constexpr E SelectADate = {"Select a date", "Kies een datum", "Choisissez une date",
                                  "Datum auswählen"};
inline constexpr E Installer = {"Installer", "Installateur", "Installateur", "Installateur"};
inline constexpr E Modified = {"Modified:", "Gewijzigd:", "Modifié :", "Geändert:"};
inline constexpr E SystemSettings = {"System settings", "Systeeminstellingen", "Paramètres système",
                                     "Systemeinstellungen"};
inline constexpr E DstTable = {"DST Table", "Zomertijdtabel", "Table heure d'été",
                               "Sommerzeittabelle"};
inline constexpr E Timeslots = {"Timeslots", "Tijdsloten", "Plages horaires", "Zeitfenster"};
inline constexpr E Clock = {"Clock", "Klok", "Horloge", "Uhr"};
// Every version ends in a space; the French one also has a space before the colon, following
// French punctuation.
inline constexpr E Tel = {"Tel.: ", "Tel.: ", "Tél. : ", "Tel.: "};

} // namespace lmt::client::txt::history
