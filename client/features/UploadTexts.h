#pragma once

// The questions around reading and uploading the limiter's settings, shared by
// the settings windows and "From file", in English, Dutch, French and German.

#include <Language.h>

namespace lmt::client::txt::upload {

using E = lmt::LanguageEntry;

inline constexpr E DownloadingInProgress = {"Downloading in progress", "Bezig met downloaden",
                                            "Téléchargement en cours", "Download läuft"};
inline constexpr E AbortTransmission = {"Abort transmission?", "Overdracht afbreken?",
                                        "Interrompre la transmission ?",
                                        "Übertragung abbrechen?"};
inline constexpr E SettingsChanged = {"Settings changed", "Instellingen gewijzigd",
                                      "Paramètres modifiés", "Einstellungen geändert"};
inline constexpr E ActivateChanges = {"Activate changes?", "Wijzigingen activeren?",
                                      "Activer les modifications ?", "Änderungen aktivieren?"};

} // namespace lmt::client::txt::upload
