/*
 * Declares constant language entries for a settings dialog's prompts and for the upload history's
 * failure messages. Each entry holds one text in English, Dutch, French and German, in that order,
 * and E shortens LanguageEntry within this namespace.
 */
#pragma once

// The questions of a dialog that reads limiter settings and writes changed
// ones back, and what the upload history says when the limiter fell silent.

#include <Language.h>

namespace lmt::client::txt::upload {

using E = lmt::LanguageEntry;

inline constexpr E DownloadingInProgress = {"Downloading in progress", "Bezig met ophalen",
                                            "Téléchargement en cours", "Daten werden geladen"};
// In the questions, the French text puts a space before the question mark, as French spelling
// does.
inline constexpr E AbortTransmission = {"Abort transmission?", "Overdracht afbreken?",
                                        "Interrompre la transmission ?", "Übertragung abbrechen?"};
inline constexpr E SettingsChanged = {"Settings changed", "Instellingen gewijzigd",
                                      "Paramètres modifiés", "Einstellungen geändert"};
inline constexpr E ActivateChanges = {"Activate changes?", "Wijzigingen activeren?",
                                      "Activer les modifications ?", "Änderungen aktivieren?"};
// A full sentence for a history that could not be read, beside the one below for a change that was
// neither recorded nor completed.
inline constexpr E HistoryNotRead = {
    "The limiter did not answer: the upload history could not be read.",
    "De limiter gaf geen antwoord: de uploadgeschiedenis kon niet worden gelezen.",
    "Le limiteur n'a pas répondu : l'historique des envois n'a pas pu être lu.",
    "Der Limiter hat nicht geantwortet: Der Upload-Verlauf konnte nicht gelesen werden."};
inline constexpr E ChangeNotRecorded = {
    "The limiter did not answer: the change could not be recorded in the upload history and "
    "was not completed.",
    "De limiter gaf geen antwoord: de wijziging kon niet in de uploadgeschiedenis worden "
    "vastgelegd en is niet voltooid.",
    "Le limiteur n'a pas répondu : la modification n'a pas pu être inscrite dans l'historique "
    "des envois et n'a pas été menée à terme.",
    "Der Limiter hat nicht geantwortet: Die Änderung konnte nicht im Upload-Verlauf vermerkt "
    "werden und wurde nicht abgeschlossen."};

} // namespace lmt::client::txt::upload
