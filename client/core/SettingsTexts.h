#pragma once

// The names the configuration core gives the limiter's settings, days and
// blocks, in English, Dutch, French and German. The settings dialog, the
// time-slot dialog, the settings file and lmtctl show the same words.

#include <Language.h>

namespace lmt::client::txt::settings {

using E = lmt::LanguageEntry;

// The fields of the settings block.
inline constexpr E Threshold = {"Threshold", "Drempel", "Seuil", "Schwellwert"};
inline constexpr E OutputLevel = {"Output level", "Uitgangsniveau", "Niveau de sortie",
                                  "Ausgangspegel"};
inline constexpr E MicCorrection = {"Microphone correction", "Microfooncorrectie",
                                    "Correction du microphone", "Mikrofonkorrektur"};
inline constexpr E MaxAttenuation = {"Maximum attenuation", "Maximale demping",
                                     "Atténuation maximale", "Maximale Dämpfung"};
inline constexpr E SanctionDuration = {"Sanction duration", "Duur van de sanctie",
                                       "Durée de la sanction", "Sanktionsdauer"};
inline constexpr E TimeBeforeSanction = {"Time before sanction", "Tijd tot de sanctie",
                                         "Délai avant la sanction", "Zeit bis zur Sanktion"};
inline constexpr E PowerUpMute = {"Power-up mute", "Demping na inschakelen",
                                  "Silence à la mise sous tension",
                                  "Stummschaltung nach dem Einschalten"};
inline constexpr E ConfigValid = {"Configuration valid", "Configuratie geldig",
                                  "Configuration valide", "Konfiguration gültig"};

// The days of the week, Sunday first as the limiter counts them.
inline constexpr E Sunday = {"Sunday", "Zondag", "Dimanche", "Sonntag"};
inline constexpr E Monday = {"Monday", "Maandag", "Lundi", "Montag"};
inline constexpr E Tuesday = {"Tuesday", "Dinsdag", "Mardi", "Dienstag"};
inline constexpr E Wednesday = {"Wednesday", "Woensdag", "Mercredi", "Mittwoch"};
inline constexpr E Thursday = {"Thursday", "Donderdag", "Jeudi", "Donnerstag"};
inline constexpr E Friday = {"Friday", "Vrijdag", "Vendredi", "Freitag"};
inline constexpr E Saturday = {"Saturday", "Zaterdag", "Samedi", "Samstag"};
inline constexpr const E* Days[7] = {&Sunday,   &Monday, &Tuesday, &Wednesday,
                                     &Thursday, &Friday, &Saturday};

// The blocks a settings file puts into the limiter, as a failed check names them.
inline constexpr E SettingsBlock = {"system settings", "systeeminstellingen", "paramètres système",
                                    "Systemeinstellungen"};
inline constexpr E SlotTimesBlock = {"time-slot times", "begintijden van de tijdsloten",
                                     "heures des plages horaires", "Zeiten der Zeitfenster"};
inline constexpr E SlotAttenuationsBlock = {"time-slot attenuations", "demping van de tijdsloten",
                                            "atténuations des plages horaires",
                                            "Dämpfungen der Zeitfenster"};
inline constexpr E DaylightSavingRecord = {"daylight-saving record", "zomertijdrecord",
                                           "enregistrement heure d'été", "Sommerzeit-Datensatz"};
inline constexpr E GraduationBlock = {"graduation date", "ijkdatum", "date d'étalonnage",
                                      "Eichdatum"};
inline constexpr E AtAddress = {"address", "adres", "adresse", "Adresse"};

// A value of a settings file that the windows could not have stored.
// %1 the field, %2 its value, %3 and %4 the range.
inline constexpr E OutsideRange = {"%1: %2 is outside %3 to %4", "%1: %2 ligt buiten %3 tot %4",
                                   "%1 : %2 est hors de %3 à %4",
                                   "%1: %2 liegt außerhalb von %3 bis %4"};
// %1 the day, %2 the slot's number.
inline constexpr E TimeSlotOf = {"%1, time slot %2", "%1, tijdslot %2", "%1, plage horaire %2",
                                 "%1, Zeitfenster %2"};
inline constexpr E NotATime = {"%1: %2 is not a time of day", "%1: %2 is geen tijdstip",
                               "%1 : %2 n'est pas une heure", "%1: %2 ist keine Uhrzeit"};
inline constexpr E SlotsNotInOrder = {"%1: the time slots do not start one after another",
                                      "%1: de tijdsloten beginnen niet na elkaar",
                                      "%1 : les plages horaires ne se suivent pas",
                                      "%1: die Zeitfenster beginnen nicht nacheinander"};
inline constexpr E NotADate = {"%1: %2 is not a date", "%1: %2 is geen datum",
                               "%1 : %2 n'est pas une date", "%1: %2 ist kein Datum"};
// %2 the start, %3 the end.
inline constexpr E EndsBeforeStart = {
    "%1: ends on %3 before it starts on %2", "%1: eindigt op %3 voordat het begint op %2",
    "%1 : se termine le %3 avant de commencer le %2", "%1: endet am %3, bevor er am %2 beginnt"};
inline constexpr E StartOf = {"start", "begin", "début", "Beginn"};
inline constexpr E EndOf = {"end", "einde", "fin", "Ende"};

} // namespace lmt::client::txt::settings
