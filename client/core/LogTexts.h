/*
 * Holds the translated texts the client shows for the limiter's event log, prints on the event
 * list and writes into the sample export, each as one LanguageEntry constant. Every entry gives
 * the same text in four languages in one fixed order (English, Dutch, French, German), so one
 * language index picks the matching column across all entries.
 */
#pragma once

// The texts of the event log, its printout and the sample export.

#include <Language.h>

namespace lmt::client::txt::log {

using E = lmt::LanguageEntry;

inline constexpr E Active = {"LMT Active", "LMT actief", "LMT actif", "LMT aktiv"};
inline constexpr E PoweredUp = {"Powered-up", "Ingeschakeld", "Mise sous tension", "Eingeschaltet"};
// Ends in a space so the error's own text can follow directly; the French version puts a space
// before the colon, as French typography does.
inline constexpr E ErrorPrefix = {"Error: ", "Fout: ", "Erreur : ", "Fehler: "};
inline constexpr E SanctionMusic = {"Sanction (musicmode)", "Sanctie (muziekmodus)",
                                    "Sanction (mode musique)", "Sanktion (Musikmodus)"};
inline constexpr E SanctionLive = {"Sanction (livemode)", "Sanctie (livemodus)",
                                   "Sanction (mode live)", "Sanktion (Livemodus)"};
inline constexpr E SanctionEnded = {"Sanction ended", "Sanctie beëindigd", "Fin de la sanction",
                                    "Sanktion beendet"};
inline constexpr E CoverOpened = {"Cover opened", "Deksel geopend", "Couvercle ouvert",
                                  "Deckel geöffnet"};
inline constexpr E PowerSupplyFailure = {"Powersupply failure", "Voedingsstoring",
                                         "Panne d'alimentation", "Netzteilfehler"};
inline constexpr E HardwareFailure = {"Hardware failure", "Hardwarefout", "Panne matérielle",
                                      "Hardwarefehler"};
// The state "cover open" is kept apart from the event CoverOpened; the two differ in three
// languages but read the same in French.
inline constexpr E CoverOpen = {"Cover open", "Deksel open", "Couvercle ouvert", "Deckel offen"};
inline constexpr E MicrophoneFailed = {"Microphone failed", "Microfoon defect",
                                       "Défaut du microphone", "Mikrofon ausgefallen"};
inline constexpr E MemoryFull = {"Memory full", "Geheugen vol", "Mémoire pleine", "Speicher voll"};
inline constexpr E ConfigInvalid = {"Config. invalid", "Config. ongeldig", "Config. invalide",
                                    "Konfig. ungültig"};
inline constexpr E NotGraduated = {"Not graduated", "Niet geijkt", "Non étalonné", "Nicht geeicht"};
// Identical in all four languages, yet kept as an entry so every text is looked up the same way.
inline constexpr E LmtOk = {"LMT OK", "LMT OK", "LMT OK", "LMT OK"};
// Like ErrorPrefix and IllegalData, a prefix: the code it announces is appended after the trailing
// space.
inline constexpr E ErrorCode = {"Errorcode: ", "Foutcode: ", "Code d'erreur : ", "Fehlercode: "};
inline constexpr E IllegalData = {
    "Illegal data: ", "Ongeldige gegevens: ", "Données invalides : ", "Ungültige Daten: "};
inline constexpr E MemoryFullEllipsis = {"Memory full...", "Geheugen vol...", "Mémoire pleine...",
                                         "Speicher voll..."};

// The printout of the event list.
inline constexpr E EventLogging = {"LMT9 Event logging", "LMT9 gebeurtenissenlog",
                                   "Journal des événements LMT9", "LMT9 Ereignisprotokoll"};
// A prefix for the print time; Date below likewise ends in a space for the value that follows.
inline constexpr E PrintedAt = {"Printed at: ", "Afgedrukt op: ", "Imprimé le : ", "Gedruckt am: "};
inline constexpr E Date = {"Date: ", "Datum: ", "Date : ", "Datum: "};
inline constexpr E SystemOwner = {
    "System owner:", "Eigenaar systeem:", "Propriétaire du système :", "Systembesitzer:"};

// The sample export.
inline constexpr E SampleExport = {"LMT9 Sample data export", "LMT9 export meetgegevens",
                                   "Export des mesures LMT9", "LMT9 Messdatenexport"};
inline constexpr E StoredAt = {
    "Stored at: ", "Opgeslagen op: ", "Enregistré le : ", "Gespeichert am: "};

// The columns of the text export (the CSV export's headings stay English:
// programs read them).
inline constexpr E ColumnMinute = {"Minute", "Minuut", "Minute", "Minute"};
inline constexpr E ColumnTime = {"Time", "Tijd", "Heure", "Zeit"};
inline constexpr E ColumnDba = {"dBA value", "dBA-waarde", "Valeur dBA", "dBA-Wert"};
inline constexpr E ColumnPeak = {"Peak value", "Piekwaarde", "Valeur crête", "Spitzenwert"};
inline constexpr E ColumnThreshold = {"Threshold", "Drempel", "Seuil", "Schwelle"};

} // namespace lmt::client::txt::log
