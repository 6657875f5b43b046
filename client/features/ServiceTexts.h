/*
 * Each entry holds one string the service dialog shows, as a constexpr LanguageEntry of four
 * strings in the same language order. Entries are grouped by the dialog's pages, notes, memory
 * usage and service mode, after the caption and tab names. Rewording a text or adding a language
 * means changing every entry in step. Placeholders and line breaks live inside the strings:
 * OutputNow carries a %1, and the confirmation bodies separate their warning from their question
 * with a carriage return.
 */
#pragma once

// The service dialog's texts, in English, Dutch, French and German.

#include <Language.h>

namespace lmt::client::txt::service {

using E = lmt::LanguageEntry;

// All four languages spell the word the same, but each slot still has to be filled.
inline constexpr E Caption = {"Service", "Service", "Service", "Service"};
// The tabs read as words; the pages keep their names "MemoryUsage" and
// "ServiceMode" as objectNames.
inline constexpr E NotesPage = {"Notes", "Notities", "Notes", "Notizen"};
inline constexpr E MemoryPage = {"Memory", "Geheugen", "Mémoire", "Speicher"};
inline constexpr E ServicePage = {"Service mode", "Servicemodus", "Mode service", "Servicemodus"};
// The test offset box before one is chosen: the output level in force.
inline constexpr E OutputNow = {"Now: %1", "Nu: %1", "Actuel : %1", "Aktuell: %1"};

// Notes
inline constexpr E AddNew = {"Add new", "Nieuwe toevoegen", "Ajouter", "Neu hinzufügen"};
inline constexpr E Remove = {"Remove", "Verwijderen", "Supprimer", "Entfernen"};
inline constexpr E Done = {"Done", "Klaar", "Terminé", "Fertig"};
inline constexpr E FormatDatablock = {"Format datablock", "Datablok formatteren",
                                      "Formater le bloc de données", "Datenblock formatieren"};
// Each label ends in its colon, with the space French puts before it, so the code places no
// separator after it.
inline constexpr E Subject = {"Subject:", "Onderwerp:", "Sujet :", "Betreff:"};
inline constexpr E SelectNote = {"Select a note", "Kies een notitie", "Choisissez une note",
                                 "Notiz auswählen"};
inline constexpr E Wait = {"Wait...", "Wachten...", "Patientez...", "Warten..."};
inline constexpr E NoData = {"Error: no data found", "Fout: geen gegevens gevonden",
                             "Erreur : aucune donnée trouvée", "Fehler: keine Daten gefunden"};
// Shown when the limiter gave no answer; NoData above is a separate text for an answer that
// carried nothing usable.
inline constexpr E NotesNotRead = {
    "The LMT did not answer: the notes could not be read.",
    "De LMT antwoordt niet: de notities konden niet worden gelezen.",
    "Le LMT ne répond pas : les notes n'ont pas pu être lues.",
    "Der LMT antwortet nicht: die Notizen konnten nicht gelesen werden."};
// The count 15 is written into each translation and is not an argument, so another number of
// places means editing all four strings.
inline constexpr E NotesFull = {
    "All 15 note places are in use.", "Alle 15 notitieplaatsen zijn in gebruik.",
    "Les 15 emplacements de notes sont occupés.", "Alle 15 Notizplätze sind belegt."};

// Memory usage
inline constexpr E Update = {"Update", "Bijwerken", "Actualiser", "Aktualisieren"};
inline constexpr E ResetFats = {"Reset all FATs", "Alle FAT's wissen", "Effacer toutes les FAT",
                                "Alle FATs zurücksetzen"};
inline constexpr E TestEeproms = {"Test EEPROMs", "EEPROM's testen", "Tester les EEPROM",
                                  "EEPROMs testen"};
inline constexpr E ReinitEeprom = {"Re-Init EEPROM", "EEPROM herinitialiseren",
                                   "Réinitialiser l'EEPROM", "EEPROM neu initialisieren"};
// Only the English pointer labels name pointers; the other languages say what the pointer marks,
// such as the beginning of the events.
inline constexpr E EventStart = {"Event start pointer:", "Begin gebeurtenissen:",
                                 "Début des événements :", "Ereignisse Anfang:"};
inline constexpr E EventEnd = {
    "Event end pointer:", "Einde gebeurtenissen:", "Fin des événements :", "Ereignisse Ende:"};
inline constexpr E FirstSample = {
    "First sample pointer:", "Eerste meting:", "Première mesure :", "Erste Messung:"};
inline constexpr E LastSample = {
    "Last sample pointer:", "Laatste meting:", "Dernière mesure :", "Letzte Messung:"};
inline constexpr E FirstFat = {"First FAT pointer:", "Eerste FAT:", "Première FAT :", "Erste FAT:"};
inline constexpr E LastFat = {"Last FAT pointer:", "Laatste FAT:", "Dernière FAT :", "Letzte FAT:"};
inline constexpr E EepromInUse = {"EEPROM in use", "EEPROM in gebruik", "EEPROM utilisée",
                                  "EEPROM in Gebrauch"};
inline constexpr E DaysInMemory = {"Number of days in memory", "Aantal dagen in geheugen",
                                   "Nombre de jours en mémoire", "Anzahl Tage im Speicher"};
// Caption of the erase confirmation; EraseSamples and EraseAll below are the two bodies that can
// go with it.
inline constexpr E ConfirmErasing = {"Confirm erasing EEPROM", "Wissen EEPROM bevestigen",
                                     "Confirmer l'effacement de l'EEPROM",
                                     "Löschen des EEPROM bestätigen"};
// The \r separates the warning from the question; EraseAll and ChangeSerial are built the same
// way.
inline constexpr E EraseSamples = {
    "This will erase all sampled data!\rDo you want to continu?",
    "Hiermee worden alle meetgegevens gewist!\rWilt u doorgaan?",
    "Toutes les mesures seront effacées !\rVoulez-vous continuer ?",
    "Damit werden alle Messdaten gelöscht!\rMöchten Sie fortfahren?"};
inline constexpr E EraseAll = {
    "This will erase all data in the EEPROM memory!\rDo you want to continu?",
    "Hiermee worden alle gegevens in het EEPROM-geheugen gewist!\rWilt u doorgaan?",
    "Toutes les données de la mémoire EEPROM seront effacées !\rVoulez-vous continuer ?",
    "Damit werden alle Daten im EEPROM-Speicher gelöscht!\rMöchten Sie fortfahren?"};

// Service mode
inline constexpr E Servicemode = {"Servicemode", "Servicemodus", "Mode service", "Servicemodus"};
inline constexpr E On = {"On", "Aan", "Marche", "Ein"};
inline constexpr E Off = {"Off", "Uit", "Arrêt", "Aus"};
// The translations say the cover mute is lifted or cancelled, which matches the reset button on
// the service page.
inline constexpr E ResetCovermute = {"Reset covermute", "Dekseldemping opheffen",
                                     "Annuler la coupure du couvercle",
                                     "Deckelstummschaltung aufheben"};
inline constexpr E TestOutputOffset = {"Test output offset", "Test uitgangsoffset",
                                       "Décalage de sortie de test", "Test-Ausgangsversatz"};
inline constexpr E SerialNumber = {"Serial number", "Serienummer", "Numéro de série",
                                   "Seriennummer"};
inline constexpr E StoreSerial = {"Store serial", "Serienummer opslaan", "Enregistrer le numéro",
                                  "Seriennummer speichern"};
// Caption that goes with the ChangeSerial body below.
inline constexpr E ConfirmSerial = {
    "Confirm chaning the serial number", "Wijzigen serienummer bevestigen",
    "Confirmer la modification du numéro de série", "Ändern der Seriennummer bestätigen"};
inline constexpr E ChangeSerial = {
    "This will change the machines serial number!\rDo you want to continu?",
    "Hiermee wijzigt het serienummer van het apparaat!\rWilt u doorgaan?",
    "Le numéro de série de l'appareil sera modifié !\rVoulez-vous continuer ?",
    "Damit wird die Seriennummer des Geräts geändert!\rMöchten Sie fortfahren?"};
// The upper bound 16777215 is 2^24 − 1, the largest value three bytes hold. It is a literal in
// each language, so a different range means editing all four.
inline constexpr E SerialInvalid = {
    "The serial number must be a whole number from 0 to 16777215.",
    "Het serienummer moet een geheel getal van 0 tot 16777215 zijn.",
    "Le numéro de série doit être un nombre entier de 0 à 16777215.",
    "Die Seriennummer muss eine ganze Zahl von 0 bis 16777215 sein."};

} // namespace lmt::client::txt::service
