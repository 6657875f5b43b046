/*
 * Holds the fixed texts of the client's update windows and messages, each one LanguageEntry giving
 * English, Dutch, French and German in that order. Being constexpr, every entry is built at
 * compile time and none changes at run time, so a new text needs all four translations written
 * here.
 */
#pragma once

#include <Language.h>

// The client's texts of its update windows and messages, in its four languages.
namespace lmt::update::txt {

using E = LanguageEntry;
inline constexpr E InternetUpdates{"Internet updates", "Internet-updates",
                                   "Mises à jour par Internet", "Internet-Updates"};
inline constexpr E AutoCheck{
    "Automatically check for updates", "Automatisch controleren op updates",
    "Rechercher automatiquement les mises à jour", "Automatisch nach Updates suchen"};
inline constexpr E UseProxy{"Use proxyserver", "Proxyserver gebruiken", "Utiliser un serveur proxy",
                            "Proxyserver verwenden"};
inline constexpr E Port{"Port", "Poort", "Port", "Port"};
inline constexpr E CheckNow{"Check now", "Nu controleren", "Vérifier maintenant", "Jetzt prüfen"};
inline constexpr E UpdatesAvailable{"Updates available", "Updates beschikbaar",
                                    "Mises à jour disponibles", "Updates verfügbar"};
// The French texts keep a space before '!' and the other languages none; a new entry ending in an
// exclamation should follow the same rule for each language.
inline constexpr E ClientUpdatesAvailable{
    "LMT9 client updates available!", "LMT9 client-updates beschikbaar!",
    "Mises à jour du client LMT9 disponibles !", "LMT9-Client-Updates verfügbar!"};
inline constexpr E FirmwareUpdatesAvailable{
    "LMT9 firmware updates available!", "LMT9 firmware-updates beschikbaar!",
    "Mises à jour du firmware LMT9 disponibles !", "LMT9-Firmware-Updates verfügbar!"};
inline constexpr E Close{"Close", "Sluiten", "Fermer", "Schließen"};
inline constexpr E WhatIsNew{"What is new", "Wat is er nieuw", "Quoi de neuf", "Was ist neu"};
// Each translation breaks the message with a lone carriage return, not a line feed; a change to
// one of them should keep that separator so all four languages break the same way.
inline constexpr E DownloadingDone{
    "Downloading done.\rYou can now unzip and install the file",
    "Downloaden voltooid.\rU kunt het bestand nu uitpakken en installeren",
    "Téléchargement terminé.\rVous pouvez maintenant décompresser et installer le fichier",
    "Download abgeschlossen.\rSie können die Datei jetzt entpacken und installieren"};
inline constexpr E Done{"Done", "Gereed", "Terminé", "Fertig"};
// The progress texts Connecting and Downloading end in three dots in every language.
inline constexpr E Connecting{"Connecting to server...", "Verbinding maken met server...",
                              "Connexion au serveur...",
                              "Verbindung zum Server wird hergestellt..."};
inline constexpr E Downloading{"Downloading file...", "Bestand wordt gedownload...",
                               "Téléchargement du fichier...", "Datei wird heruntergeladen..."};
inline constexpr E NoFirmwareUpdates{
    "No firmware updates available", "Geen firmware-updates beschikbaar",
    "Aucune mise à jour du firmware disponible", "Keine Firmware-Updates verfügbar"};
// Information reads the same in English, French and German; only the Dutch differs.
inline constexpr E Information{"Information", "Informatie", "Information", "Information"};
inline constexpr E NoClientUpdates{
    "No PC-software updates available", "Geen updates voor de pc-software beschikbaar",
    "Aucune mise à jour du logiciel PC disponible", "Keine PC-Software-Updates verfügbar"};
inline constexpr E DownloadCaption{"LMT9 client download", "LMT9 client download",
                                   "Téléchargement du client LMT9", "LMT9-Client-Download"};
inline constexpr E Cancel{"Cancel", "Annuleren", "Annuler", "Abbrechen"};

} // namespace lmt::update::txt
