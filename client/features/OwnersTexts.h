/*
 * Texts of the owner information window. Each constant is a LanguageEntry holding the same caption
 * in four languages, always in one fixed order, and is built at compile time so it can be used
 * from any file that includes this header.
 */
#pragma once

// The owner information window.

#include <Language.h>

namespace lmt::client::txt::owner {

using E = lmt::LanguageEntry;

inline constexpr E Caption = {"Owner information", "Eigenaarsgegevens",
                              "Informations sur le propriétaire", "Angaben zum Eigentümer"};
inline constexpr E Name = {"Name", "Naam", "Nom", "Name"};
inline constexpr E Address = {"Address", "Adres", "Adresse", "Adresse"};
inline constexpr E ZipCode = {"ZIP-code", "Postcode", "Code postal", "PLZ"};
inline constexpr E Place = {"Place", "Plaats", "Localité", "Ort"};
inline constexpr E Telephone = {"Telephone", "Telefoon", "Téléphone", "Telefon"};
inline constexpr E Back = {"Back", "Terug", "Retour", "Zurück"};

} // namespace lmt::client::txt::owner
