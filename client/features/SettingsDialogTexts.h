#pragma once

// The settings dialog's captions in English, Dutch, French and German; the
// field names are the core's (core/SettingsTexts.h).

#include <Language.h>

namespace lmt::client::txt::settingsform {

using E = lmt::LanguageEntry;

inline constexpr E Caption = {"LMT Settings", "LMT-instellingen", "Paramètres LMT",
                              "LMT-Einstellungen"};
inline constexpr E OwnerInfo = {"Owner info", "Eigenaarsgegevens", "Infos propriétaire",
                                "Eigentümerdaten"};

} // namespace lmt::client::txt::settingsform
