#pragma once

// The settings dialog's captions in English, Dutch, French and German; the
// field names are the core's (core/SettingsTexts.h).

#include <Language.h>

namespace lmt::client::txt::settingsform {

using E = lmt::LanguageEntry;

inline constexpr E Caption = {"LMT Settings", "LMT-instellingen", "Paramètres LMT",
                              "LMT-Einstellungen"};
inline constexpr E AudioSettings = {"Audio settings", "Audio-instellingen", "Réglages audio",
                                    "Audioeinstellungen"};
// The dialog's own label; lmtctl keeps the core's "Power-up mute".
inline constexpr E PowerupMute = {"Powerup mute", "Demping na inschakelen",
                                  "Silence à la mise sous tension",
                                  "Stummschaltung nach dem Einschalten"};
inline constexpr E OwnerInfo = {"Owner info", "Eigenaarsgegevens", "Infos propriétaire",
                                "Eigentümerdaten"};

} // namespace lmt::client::txt::settingsform
