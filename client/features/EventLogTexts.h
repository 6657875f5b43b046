#pragma once

// The event log and sample graph windows.

#include <Language.h>

namespace lmt::client::txt::eventlog {

using E = lmt::LanguageEntry;

inline constexpr E Caption = {"Eventlog", "Gebeurtenissen", "Journal des événements",
                              "Ereignisprotokoll"};
inline constexpr E AvailableData = {
    "Available data:", "Beschikbare gegevens:", "Données disponibles :", "Verfügbare Daten:"};
inline constexpr E SelectADate = {"Select a date", "Kies een datum", "Choisissez une date",
                                  "Datum wählen"};
inline constexpr E ShowGraph = {"Show graph", "Grafiek tonen", "Afficher le graphique",
                                "Grafik anzeigen"};
inline constexpr E PrintEvents = {"Print events", "Gebeurtenissen afdrukken",
                                  "Imprimer les événements", "Ereignisse drucken"};
inline constexpr E StartAddress = {
    "Start adres:", "Startadres:", "Adresse début :", "Startadresse:"};
inline constexpr E StopAddress = {"Stop adres:", "Stopadres:", "Adresse fin :", "Endadresse:"};

inline constexpr E GraphCaption = {"Sampledata graph", "Grafiek meetgegevens",
                                   "Graphique des mesures", "Messdatengrafik"};
inline constexpr E FullView = {"Full view", "Volledig beeld", "Vue complète", "Gesamtansicht"};
inline constexpr E PrintGraph = {"Print Graph", "Grafiek afdrukken", "Imprimer le graphique",
                                 "Grafik drucken"};
inline constexpr E ExportData = {"Export data", "Gegevens exporteren", "Exporter les données",
                                 "Daten exportieren"};
inline constexpr E ExportCsv = {"Export CSV", "CSV exporteren", "Exporter en CSV",
                                "CSV exportieren"};
inline constexpr E ExportImage = {"Save picture", "Afbeelding opslaan", "Enregistrer l'image",
                                  "Bild speichern"};
// The file kinds of the export's save dialog.
inline constexpr E TextFiles = {"Text (*.txt);;All files (*)", "Tekst (*.txt);;Alle bestanden (*)",
                                "Texte (*.txt);;Tous les fichiers (*)",
                                "Text (*.txt);;Alle Dateien (*)"};
inline constexpr E CsvFiles = {"CSV (*.csv);;All files (*)", "CSV (*.csv);;Alle bestanden (*)",
                               "CSV (*.csv);;Tous les fichiers (*)",
                               "CSV (*.csv);;Alle Dateien (*)"};
inline constexpr E AxisLevel = {"dBA", "dBA", "dBA", "dBA"};
inline constexpr E AxisTime = {"Time", "Tijd", "Heure", "Zeit"};
inline constexpr E MicrophoneDba = {"Microphone dBA", "Microfoon dBA", "Microphone dBA",
                                    "Mikrofon dBA"};
inline constexpr E MicrophonePeak = {"Microphone peak", "Microfoon piek", "Crête microphone",
                                     "Mikrofon Spitze"};
inline constexpr E Average = {"Average", "Gemiddelde", "Moyenne", "Mittelwert"};
inline constexpr E Threshold = {"Thld", "Drempel", "Seuil", "Schwelle"};
inline constexpr E DebugWarning = {"DEBUG WARNING", "DEBUG-WAARSCHUWING", "AVERTISSEMENT DEBUG",
                                   "DEBUG-WARNUNG"};
inline constexpr E Inconsistency = {"Inconsistency in sample memory found!",
                                    "Inconsistentie in het meetgeheugen gevonden!",
                                    "Incohérence trouvée dans la mémoire des mesures !",
                                    "Inkonsistenz im Messdatenspeicher gefunden!"};
inline constexpr E SaveFailed = {
    "The file could not be written: ", "Het bestand kon niet worden geschreven: ",
    "Impossible d'écrire le fichier : ", "Die Datei konnte nicht geschrieben werden: "};

} // namespace lmt::client::txt::eventlog
