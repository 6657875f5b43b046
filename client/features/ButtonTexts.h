#pragma once

// The buttons that close a window the way its close box does.

#include <Language.h>

namespace lmt::client::txt {

inline constexpr LanguageEntry OkButton = {"OK", "OK", "OK", "OK"};
inline constexpr LanguageEntry CloseButton = {"Close", "Sluiten", "Fermer", "Schließen"};
inline constexpr LanguageEntry CancelButton = {"Cancel", "Annuleren", "Annuler", "Abbrechen"};
// Closes a window that changes the limiter by writing what was changed.
inline constexpr LanguageEntry WriteToLmtButton = {"Write to LMT", "Naar LMT schrijven",
                                                   "Écrire dans le LMT", "In LMT schreiben"};

} // namespace lmt::client::txt
