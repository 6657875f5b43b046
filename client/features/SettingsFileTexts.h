/*
 * Holds compile-time LanguageEntry constants for saving and loading settings files, each listing
 * one text in four languages in a fixed order so the entry for the current language can be picked.
 * The entries are plain data with no behaviour. Callers add their own details, such as text after
 * the colon that CannotOpen and CannotSave end with, or the block put in place of %1 in NotStored.
 */
#pragma once

// "To file" and "From file": the file dialogs' filter and the messages, in
// English, Dutch, French and German.

#include <Language.h>

namespace lmt::client::txt::settingsfile {

using E = lmt::LanguageEntry;

// The kind of file named in the file dialogs' filter.
inline constexpr E FileKind = {"LMT Settings file", "LMT-instellingenbestand",
                               "Fichier de paramètres LMT", "LMT-Einstellungsdatei"};
inline constexpr E InvalidFile = {"Invalid configuration file!", "Ongeldig configuratiebestand!",
                                  "Fichier de configuration non valide !",
                                  "Ungültige Konfigurationsdatei!"};
// A short generic message, with no trailing space for added detail.
inline constexpr E Failure = {"Failure.", "Mislukt.", "Échec.", "Fehlgeschlagen."};
inline constexpr E CannotOpen = {
    "The file could not be opened: ", "Het bestand kan niet worden geopend: ",
    "Impossible d'ouvrir le fichier : ", "Die Datei kann nicht geöffnet werden: "};
inline constexpr E CannotSave = {
    "The file could not be saved: ", "Het bestand kan niet worden opgeslagen: ",
    "Impossible d'enregistrer le fichier : ", "Die Datei kann nicht gespeichert werden: "};
// Reports that reading stopped part way, so saving produced no file at all.
inline constexpr E NotAllRead = {"The LMT stopped answering; no file was written.",
                                 "De LMT antwoordt niet meer; er is geen bestand geschreven.",
                                 "Le LMT ne répond plus ; aucun fichier n'a été écrit.",
                                 "Der LMT antwortet nicht mehr; es wurde keine Datei geschrieben."};
// %1: the block, e.g. "time-slot times, Monday (address 0x108)".
inline constexpr E NotStored = {
    "The LMT did not store the file's settings: %1 differs.\rThe configuration stays "
    "marked invalid; load the file again.",
    "De LMT heeft de instellingen uit het bestand niet opgeslagen: %1 wijkt af.\rDe "
    "configuratie blijft als ongeldig gemarkeerd; laad het bestand opnieuw.",
    "Le LMT n'a pas enregistré les paramètres du fichier : %1 diffère.\rLa configuration "
    "reste marquée non valide ; chargez à nouveau le fichier.",
    "Der LMT hat die Einstellungen der Datei nicht gespeichert: %1 weicht ab.\rDie "
    "Konfiguration bleibt als ungültig markiert; laden Sie die Datei erneut."};
// As in NotStored, a \r splits each text into two sentences; here the read-back itself failed, so
// no block can be named.
inline constexpr E NotChecked = {
    "The settings could not be read back from the LMT.\rThe configuration stays marked "
    "invalid; load the file again.",
    "De instellingen konden niet van de LMT worden teruggelezen.\rDe configuratie blijft "
    "als ongeldig gemarkeerd; laad het bestand opnieuw.",
    "Impossible de relire les paramètres du LMT.\rLa configuration reste marquée non "
    "valide ; chargez à nouveau le fichier.",
    "Die Einstellungen konnten nicht vom LMT zurückgelesen werden.\rDie Konfiguration "
    "bleibt als ungültig markiert; laden Sie die Datei erneut."};

} // namespace lmt::client::txt::settingsfile
