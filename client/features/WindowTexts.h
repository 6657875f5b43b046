/*
 * Collects the fixed captions of several small windows and of the graduation dialog as inline
 * constexpr LanguageEntry values. Each holds the English, Dutch, French and German text, in that
 * order. The entries are grouped by window under plain comments and read through the language
 * index, so a new language means a new string in every entry here. Labels that come before a value
 * end in a colon, and the French ones put a space before it.
 */
#pragma once

// Captions of the small windows and the graduation dialog, in English, Dutch,
// French and German.

#include <Language.h>

namespace lmt::client::txt {

using E = lmt::LanguageEntry;

// About window
inline constexpr E About = {"About", "Info", "À propos", "Über"};
// Group title above the software version and release date labels.
inline constexpr E SoftwareInformation = {"Software information", "Software-informatie",
                                          "Informations sur le logiciel", "Software-Information"};
// A label ending in a colon sits before a value filled in at run time.
inline constexpr E SoftwareVersion = {
    "Software version:", "Softwareversie:", "Version du logiciel :", "Softwareversion:"};
inline constexpr E ReleaseDate = {
    "Release date:", "Releasedatum:", "Date de sortie :", "Veröffentlichungsdatum:"};
inline constexpr E LmtInformation = {"LMT Information", "LMT-informatie", "Informations LMT",
                                     "LMT-Information"};
inline constexpr E FirmwareVersion = {
    "Firmware version:", "Firmwareversie:", "Version du firmware :", "Firmwareversion:"};
// The Dutch and German texts name a duration of use and an operating time rather than translate
// word for word.
inline constexpr E TimeUsed = {
    "Time used:", "Gebruiksduur:", "Durée d'utilisation :", "Betriebszeit:"};
inline constexpr E PowerCycles = {
    "Power cycles:", "Inschakelingen:", "Mises sous tension :", "Einschaltvorgänge:"};
// Graduation is worded as calibration in the other three languages: "geijkt", "étalonné",
// "geeicht".
inline constexpr E GraduatedUntil = {
    "Graduated until:", "Geijkt tot:", "Étalonné jusqu'au :", "Geeicht bis:"};
// The English text is shorter than the others, which spell out serial number.
inline constexpr E Serial = {"Serial:", "Serienummer:", "N° de série :", "Seriennummer:"};
inline constexpr E DisplayInformation = {"Display Information", "Display-informatie",
                                         "Informations sur l'afficheur", "Display-Information"};
// Dutch and German keep the English word.
inline constexpr E DisplayLabel = {"Display:", "Display:", "Afficheur :", "Display:"};
inline constexpr E MicConnected = {"Mic. connected", "Mic. aangesloten", "Micro connecté",
                                   "Mikro angeschlossen"};

// Busy window
inline constexpr E PleaseWait = {"Please wait...", "Even geduld...", "Veuillez patienter...",
                                 "Bitte warten..."};
inline constexpr E WorkingLabel = {"Working", "Bezig", "En cours", "In Arbeit"};

// System status window
inline constexpr E Status = {"Status", "Status", "État", "Status"};
inline constexpr E AudioInputLevel = {"Audio input level", "Audio-ingangsniveau",
                                      "Niveau d'entrée audio", "Audio-Eingangspegel"};
inline constexpr E MicrophoneLevel = {"Microphone level", "Microfoonniveau", "Niveau du microphone",
                                      "Mikrofonpegel"};
inline constexpr E ReductionLevel = {"Reduction level", "Reductieniveau", "Niveau de réduction",
                                     "Reduktionspegel"};
// Dutch and German share the words here: "Links" for left and "Rechts" for right.
inline constexpr E Left = {"Left", "Links", "Gauche", "Links"};
inline constexpr E Right = {"Right", "Rechts", "Droite", "Rechts"};

// Limiter password window
inline constexpr E EnterPassword = {"Enter password", "Wachtwoord invoeren",
                                    "Saisir le mot de passe", "Passwort eingeben"};
inline constexpr E EnterThePassword = {
    "Enter the password:", "Voer het wachtwoord in:", "Saisissez le mot de passe :",
    "Geben Sie das Passwort ein:"};
// Dutch keeps the English word.
inline constexpr E Login = {"Login", "Login", "Connexion", "Anmelden"};

// Graduation dialog
inline constexpr E GraduationDates = {"Graduation dates", "IJkdata", "Dates d'étalonnage",
                                      "Eichdaten"};
// Ends in a colon like the other labels placed before a value.
inline constexpr E NewGraduationDate = {
    "New graduation date:", "Nieuwe ijkdatum:", "Nouvelle date d'étalonnage :", "Neues Eichdatum:"};
inline constexpr E NextYear = {"Next year", "Volgend jaar", "Année suivante", "Nächstes Jahr"};
inline constexpr E DisableGraduation = {"Disable graduation", "IJking uitschakelen",
                                        "Désactiver l'étalonnage", "Eichung deaktivieren"};

} // namespace lmt::client::txt
