/*
 * Holds the installer identity dialog's texts. Each text is one entry with four translations in
 * the order English, Dutch, French, German, which the dialog's Captioner picks from by language
 * index.
 */
#pragma once

// The installer identity dialog: who this client's changes are recorded as.

#include <Language.h>

namespace lmt::client::txt::installer {

using E = lmt::LanguageEntry;

inline constexpr E Caption = {"Installer identity", "Identiteit installateur",
                              "Identité de l'installateur", "Identität des Installateurs"};
// This question shows only when the dialog is opened before a change is recorded, not when it is
// opened from the menu.
inline constexpr E WhoChanges = {
    "Who is making this change? The limiter keeps it in its upload history.",
    "Wie voert deze wijziging uit? De limiter bewaart dit in zijn uploadgeschiedenis.",
    "Qui effectue cette modification ? Le limiteur la conserve dans son historique des envois.",
    "Wer nimmt diese Änderung vor? Der Limiter speichert sie in seinem Upload-Verlauf."};
inline constexpr E Company = {"Company", "Bedrijf", "Société", "Firma"};
inline constexpr E ContactPerson = {"Contact person", "Contactpersoon", "Personne à contacter",
                                    "Ansprechpartner"};
inline constexpr E Address = {"Address", "Adres", "Adresse", "Adresse"};
inline constexpr E ZipCode = {"ZIP code", "Postcode", "Code postal", "Postleitzahl"};
inline constexpr E Place = {"Place", "Plaats", "Localité", "Ort"};
inline constexpr E Country = {"Country", "Land", "Pays", "Land"};
inline constexpr E Telephone = {"Telephone", "Telefoon", "Téléphone", "Telefon"};
inline constexpr E InstallerNumber = {"Installer number", "Installateursnummer",
                                      "Numéro d'installateur", "Installateurnummer"};
// "OK" reads the same in every language, but it is still an entry so the Captioner applies it like
// the other texts.
inline constexpr E Ok = {"OK", "OK", "OK", "OK"};

} // namespace lmt::client::txt::installer
