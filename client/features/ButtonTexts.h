#pragma once

// The buttons that close a window the way its close box does.

#include <Language.h>

namespace lmt::client::txt {

inline constexpr LanguageEntry OkButton = {"OK", "OK", "OK", "OK"};
inline constexpr LanguageEntry CloseButton = {"Close", "Sluiten", "Fermer", "Schließen"};

} // namespace lmt::client::txt
