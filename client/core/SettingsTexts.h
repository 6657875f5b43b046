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

} // namespace lmt::client::txt::settings
