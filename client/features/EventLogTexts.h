/*
 * Holds the texts of the event log dialog and the sample graph window as LanguageEntry values in
 * the order English, Dutch, French, German. Each one is turned into the current language's text
 * where it is used, as with Caption or Text in the event log dialog.
 */
#pragma once

// The event log and sample graph windows.

#include <Language.h>

namespace lmt::client::txt::eventlog {

using E = lmt::LanguageEntry;

// Window title of the event log dialog.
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
// StartAddress and StopAddress caption the record addresses of the chosen day, which the dialog
// shows only in service mode.
inline constexpr E StartAddress = {
    "Start adres:", "Startadres:", "Adresse début :", "Startadresse:"};
inline constexpr E StopAddress = {"Stop adres:", "Stopadres:", "Adresse fin :", "Endadresse:"};

// From here on the texts belong to the sample graph window rather than the event log dialog.
inline constexpr E GraphCaption = {"Sampledata graph", "Grafiek meetgegevens",
                                   "Graphique des mesures", "Messdatengrafik"};
inline constexpr E FullView = {"Full view", "Volledig beeld", "Vue complète", "Gesamtansicht"};
inline constexpr E PrintGraph = {"Print Graph", "Grafiek afdrukken", "Imprimer le graphique",
                                 "Grafik drucken"};
inline constexpr E ExportData = {"Export data", "Gegevens exporteren", "Exporter les données",
                                 "Daten exportieren"};
// The export button's choice of format.
inline constexpr E ExportAsText = {"Text (.txt)...", "Tekst (.txt)...", "Texte (.txt)...",
                                   "Text (.txt)..."};
// ExportAsCsv, ExportAsPng and ExportAsPdf complete the format choices next to ExportAsText. Each
// ends in an ellipsis because a save dialog follows.
inline constexpr E ExportAsCsv = {"CSV table (.csv)...", "CSV-tabel (.csv)...",
                                  "Tableau CSV (.csv)...", "CSV-Tabelle (.csv)..."};
inline constexpr E ExportAsPng = {"Picture (.png)...", "Afbeelding (.png)...", "Image (.png)...",
                                  "Bild (.png)..."};
inline constexpr E ExportAsPdf = {"PDF document (.pdf)...", "PDF-document (.pdf)...",
                                  "Document PDF (.pdf)...", "PDF-Dokument (.pdf)..."};
// The export's save dialog offers the kind it writes, then any file:
// "Text (*.txt);;All files (*)".
inline constexpr E TextKind = {"Text", "Tekst", "Texte", "Text"};
// Keeps the "(*)" pattern in every language, because it is used as a filter in the save dialog.
inline constexpr E AllFiles = {"All files (*)", "Alle bestanden (*)", "Tous les fichiers (*)",
                               "Alle Dateien (*)"};
// How the chart is zoomed and moved with the mouse.
inline constexpr E ChartHint = {
    "Drag with the left mouse button to zoom in, click the right button to zoom out, drag "
    "with the right button to move along the day.",
    "Sleep met de linkermuisknop om in te zoomen, klik met de rechterknop om uit te zoomen, "
    "sleep met de rechterknop om langs de dag te schuiven.",
    "Faites glisser avec le bouton gauche pour zoomer, cliquez avec le bouton droit pour "
    "dézoomer, faites glisser avec le bouton droit pour parcourir la journée.",
    "Mit der linken Maustaste ziehen zum Vergrößern, mit der rechten klicken zum Verkleinern, "
    "mit der rechten ziehen zum Verschieben im Tag."};
// The unit name reads the same in all four languages.
inline constexpr E AxisLevel = {"dBA", "dBA", "dBA", "dBA"};
inline constexpr E AxisTime = {"Time", "Tijd", "Heure", "Zeit"};
// MicrophoneDba, MicrophonePeak, MovingAverage and Limit name the chart's series.
inline constexpr E MicrophoneDba = {"Microphone dBA", "Microfoon dBA", "Microphone dBA",
                                    "Mikrofon dBA"};
inline constexpr E MicrophonePeak = {"Microphone peak", "Microfoon piek", "Crête microphone",
                                     "Mikrofon Spitze"};
inline constexpr E MovingAverage = {"Average (15 min)", "Gemiddelde (15 min)", "Moyenne (15 min)",
                                    "Mittelwert (15 min)"};
inline constexpr E Limit = {"Limit", "Limiet", "Limite", "Grenzwert"};
// DebugWarning is the heading for the Inconsistency message below it.
inline constexpr E DebugWarning = {"DEBUG WARNING", "DEBUG-WAARSCHUWING", "AVERTISSEMENT DEBUG",
                                   "DEBUG-WARNUNG"};
inline constexpr E Inconsistency = {"Inconsistency in sample memory found!",
                                    "Inconsistentie in het meetgeheugen gevonden!",
                                    "Incohérence trouvée dans la mémoire des mesures !",
                                    "Inkonsistenz im Messdatenspeicher gefunden!"};
// Ends with a separator and a space because the output file name is appended to it, as in "The
// file could not be written: " followed by the file name.
inline constexpr E SaveFailed = {
    "The file could not be written: ", "Het bestand kon niet worden geschreven: ",
    "Impossible d'écrire le fichier : ", "Die Datei konnte nicht geschrieben werden: "};

} // namespace lmt::client::txt::eventlog
