/*
 * Holds the fixed wording of the evidence report and of the window that makes it, as constant
 * language entries. Each entry gives the same text in four languages, always in the order English,
 * Dutch, French, German. Numbered placeholders such as %1 and %2 mark where values go, and every
 * language keeps the same placeholders, though a sentence may place them in a different order. The
 * entries are grouped by where they appear: the PDF first, then the window.
 */
#pragma once

// The evidence report: its PDF and the window that makes it. The CSV files
// and the checksum list keep their English headings: programs read them.

#include <Language.h>

namespace lmt::client::txt::report {

using E = lmt::LanguageEntry;

// The PDF.
inline constexpr E Title = {"Sound level report", "Geluidsniveaurapport",
                            "Rapport des niveaux sonores", "Schallpegelbericht"};
// Says that the levels come from the limiter's own log and are set against the limit, in line with
// Method1's statement that the report measures nothing itself.
inline constexpr E Subtitle = {
    "Levels against the limit, from the log of the LMT9 sound-level limiter",
    "Niveaus tegenover de grenswaarde, uit het logboek van de LMT9-geluidsbegrenzer",
    "Niveaux face à la limite, d'après le journal du limiteur de son LMT9",
    "Pegel gegenüber dem Grenzwert, aus dem Protokoll des LMT9-Schallpegelbegrenzers"};
inline constexpr E Period = {"Period", "Periode", "Période", "Zeitraum"};
// %1 and %2 are the first and last day, %3 the number of days in the range and %4 how many of them
// were logged. A range of 7 days with 5 logged reads "(7 days, 5 of them logged)"; the Dutch "t/m"
// likewise includes both ends.
inline constexpr E PeriodDays = {
    "%1 to %2 (%3 days, %4 of them logged)", "%1 t/m %2 (%3 dagen, waarvan %4 gelogd)",
    "du %1 au %2 (%3 jours, dont %4 enregistrés)", "%1 bis %2 (%3 Tage, davon %4 protokolliert)"};
inline constexpr E Serial = {"Serial number", "Serienummer", "Numéro de série", "Seriennummer"};
inline constexpr E Firmware = {"Firmware version", "Firmwareversie", "Version du firmware",
                               "Firmwareversion"};
inline constexpr E GraduatedUntil = {"Graduated until", "Geijkt tot", "Étalonné jusqu'au",
                                     "Geeicht bis"};
// Lowercase, because it stands as a value beside Graduated until rather than as a heading.
inline constexpr E GraduationOff = {"graduation disabled", "ijking uitgeschakeld",
                                    "étalonnage désactivé", "Eichung ausgeschaltet"};
// Lowercase value for a detail that was not read, so it cannot be mistaken for an empty or zero
// value.
inline constexpr E Unknown = {"not read", "niet gelezen", "non lu", "nicht gelesen"};
inline constexpr E Exported = {"Exported", "Geëxporteerd", "Exporté le", "Exportiert"};
inline constexpr E Limiter = {"Limiter", "Begrenzer", "Limiteur", "Begrenzer"};
inline constexpr E Owner = {"Venue / owner", "Locatie / eigenaar", "Établissement / propriétaire",
                            "Betrieb / Eigentümer"};
inline constexpr E OwnerName = {"Name", "Naam", "Nom", "Name"};
inline constexpr E OwnerAddress = {"Address", "Adres", "Adresse", "Adresse"};
inline constexpr E OwnerZip = {"ZIP code", "Postcode", "Code postal", "PLZ"};
inline constexpr E OwnerPlace = {"Place", "Plaats", "Localité", "Ort"};
inline constexpr E OwnerTelephone = {"Telephone", "Telefoon", "Téléphone", "Telefon"};
// Heading with the unit dB(A) in every language, so the limit values below it carry no unit of
// their own.
inline constexpr E Limits = {"Limits in force, dB(A)", "Geldende grenswaarden, dB(A)",
                             "Limites en vigueur, dB(A)", "Geltende Grenzwerte, dB(A)"};
inline constexpr E Weekday = {"Weekday", "Weekdag", "Jour", "Wochentag"};
// Names the part of the day before time slot 1 begins; Method3 gives its limit as the previous
// day's slot 3.
inline constexpr E BeforeSlot1 = {"From 00:00", "Vanaf 00:00", "Dès 00:00", "Ab 00:00"};
// %1 is the number of the slot.
inline constexpr E SlotN = {"Time slot %1", "Tijdslot %1", "Plage %1", "Zeitfenster %1"};
// The second value is written before the first in every language, so the order of the placeholders
// in the text is not their numeric order.
inline constexpr E FromTime = {"%2 from %1", "%2 vanaf %1", "%2 dès %1", "%2 ab %1"};
inline constexpr E NotInPeriod = {"no samples in the period", "geen metingen in de periode",
                                  "aucune mesure dans la période", "keine Messwerte im Zeitraum"};
inline constexpr E Summary = {"Summary of the period", "Samenvatting van de periode",
                              "Résumé de la période", "Zusammenfassung des Zeitraums"};
inline constexpr E Date = {"Date", "Datum", "Date", "Datum"};
inline constexpr E Logged = {"Logged", "Gelogd", "Enregistré", "Protokolliert"};
inline constexpr E NotLogged = {"Not logged", "Niet gelogd", "Non enregistré",
                                "Nicht protokolliert"};
// The 15-minute LAeq is the clock-window average that Method2 defines.
inline constexpr E HighestLaeq = {"Highest LAeq,15min", "Hoogste LAeq,15min",
                                  "LAeq,15min le plus élevé", "Höchster LAeq,15min"};
// Per Method2, an incomplete window is never counted as complete, so it can show a value without
// being counted here.
inline constexpr E WindowsOver = {
    "15-min windows above the limit", "15-min-vensters boven de grens",
    "Fenêtres de 15 min au-dessus de la limite", "15-min-Fenster über dem Grenzwert"};
inline constexpr E MinutesOver = {"Minutes above the limit", "Minuten boven de grens",
                                  "Minutes au-dessus de la limite", "Minuten über dem Grenzwert"};
// Per Method3, minutes that were not logged break a run, so a run only spans consecutive logged
// minutes.
inline constexpr E LongestRun = {"Longest run above the limit", "Langste reeks boven de grens",
                                 "Plus longue durée au-dessus de la limite",
                                 "Längste Dauer über dem Grenzwert"};
inline constexpr E Sanctions = {"Sanctions", "Sancties", "Sanctions", "Sanktionen"};
inline constexpr E CoverOpenings = {"Cover openings", "Deksel geopend", "Ouvertures du couvercle",
                                    "Deckelöffnungen"};
inline constexpr E PowerUps = {"Power-ups", "Inschakelingen", "Mises sous tension",
                               "Einschaltungen"};
inline constexpr E Errors = {"Errors", "Fouten", "Erreurs", "Fehler"};
// Has the same words as Period in every language but is a separate entry, so either can change
// without the other.
inline constexpr E Total = {"Period", "Periode", "Période", "Zeitraum"};
// Lowercase values, written into cells rather than used as headings.
inline constexpr E NoLog = {"no log", "geen log", "pas de journal", "kein Protokoll"};
inline constexpr E None = {"none", "geen", "aucun", "keiner"};
// The same in all four languages; %1 is a number of minutes.
inline constexpr E Minutes = {"%1 min", "%1 min", "%1 min", "%1 min"};
inline constexpr E From = {"from %1", "vanaf %1", "dès %1", "ab %1"};
// %1 comes before %2 in every language.
inline constexpr E At = {"%1 at %2", "%1 om %2", "%1 à %2", "%1 um %2"};
inline constexpr E HowMade = {"How the figures are made", "Hoe de cijfers tot stand komen",
                              "Comment les valeurs sont obtenues", "Wie die Werte entstehen"};
// A resolution of 0.5 dB means the levels step in halves, such as 85.0 and 85.5.
inline constexpr E Method1 = {
    "The levels are the limiter's own per-minute averages (and peaks) as it logged them, at its "
    "resolution of 0.5 dB; the report measures nothing itself.",
    "De niveaus zijn de eigen minuutgemiddelden (en pieken) van de begrenzer zoals hij ze heeft "
    "gelogd, met zijn resolutie van 0,5 dB; het rapport meet zelf niets.",
    "Les niveaux sont les moyennes (et crêtes) par minute enregistrées par le limiteur lui-même, "
    "à sa résolution de 0,5 dB ; le rapport ne mesure rien lui-même.",
    "Die Pegel sind die eigenen Minutenmittelwerte (und Spitzen) des Begrenzers, wie er sie "
    "protokolliert hat, mit seiner Auflösung von 0,5 dB; der Bericht misst selbst nichts."};
// By this rule, a 15-minute window with 7 logged minutes is incomplete, since 7 is fewer than half
// of 15 (7.5), while 8 logged minutes is enough. Minutes of 80 and 90 dB average to 10·log10((10^8
// + 10^9) / 2), about 87.4 dB rather than 85.
inline constexpr E Method2 = {
    "LAeq over a window of the clock (15 minutes from hh:00, :15, :30, :45; also 5 and 60 "
    "minutes) is the energy average of the logged minutes: 10·log10 of the mean of 10^(L/10). A "
    "window with fewer than half of its minutes logged is incomplete: its value is shown, but "
    "it is never counted as a complete window. A window's limit is the lowest limit in force "
    "during it.",
    "LAeq over een venster van de klok (15 minuten vanaf hh:00, :15, :30, :45; ook 5 en 60 "
    "minuten) is het energetisch gemiddelde van de gelogde minuten: 10·log10 van het gemiddelde "
    "van 10^(L/10). Een venster waarvan minder dan de helft van de minuten is gelogd, is "
    "onvolledig: de waarde wordt getoond, maar telt nooit als volledig venster. De grens van een "
    "venster is de laagste grens die erin geldt.",
    "Le LAeq sur une fenêtre de l'horloge (15 minutes dès hh:00, :15, :30, :45 ; aussi 5 et 60 "
    "minutes) est la moyenne énergétique des minutes enregistrées : 10·log10 de la moyenne de "
    "10^(L/10). Une fenêtre dont moins de la moitié des minutes est enregistrée est incomplète : "
    "sa valeur est indiquée mais elle ne compte jamais comme fenêtre complète. La limite d'une "
    "fenêtre est la plus basse en vigueur pendant celle-ci.",
    "LAeq über ein Fenster der Uhr (15 Minuten ab hh:00, :15, :30, :45; auch 5 und 60 Minuten) "
    "ist der energetische Mittelwert der protokollierten Minuten: 10·log10 des Mittels von "
    "10^(L/10). Ein Fenster, von dessen Minuten weniger als die Hälfte protokolliert ist, ist "
    "unvollständig: sein Wert wird gezeigt, zählt aber nie als vollständiges Fenster. Der "
    "Grenzwert eines Fensters ist der niedrigste, der in ihm gilt."};
// By this rule, a threshold of 100 dB(A) with a slot attenuation of 6 dB gives a limit of 94
// dB(A). A minute averaging 94.5 is then above the limit, and a minute with no sample ends the run
// it was in.
inline constexpr E Method3 = {
    "The limit of a minute is the threshold minus the attenuation of the time slot that has "
    "started (before slot 1: the previous day's slot 3), from the limiter's settings as read at "
    "the time of export. A minute is above the limit when its average is. A minute is logged "
    "when the limiter stored a sample for it; minutes while it was off are not logged and break "
    "a run above the limit.",
    "De grens van een minuut is de drempel min de verzwakking van het begonnen tijdslot (voor "
    "slot 1: slot 3 van de vorige dag), uit de instellingen van de begrenzer zoals gelezen bij "
    "de export. Een minuut ligt boven de grens als haar gemiddelde dat doet. Een minuut is "
    "gelogd als de begrenzer er een meting voor bewaarde; minuten waarin hij uit stond zijn niet "
    "gelogd en onderbreken een reeks boven de grens.",
    "La limite d'une minute est le seuil moins l'atténuation de la plage horaire commencée "
    "(avant la plage 1 : la plage 3 de la veille), d'après les réglages du limiteur lus lors de "
    "l'export. Une minute dépasse la limite quand sa moyenne la dépasse. Une minute est "
    "enregistrée quand le limiteur a stocké une mesure pour elle ; les minutes où il était "
    "éteint ne le sont pas et interrompent une durée au-dessus de la limite.",
    "Der Grenzwert einer Minute ist die Schwelle minus die Dämpfung des begonnenen Zeitfensters "
    "(vor Fenster 1: Fenster 3 des Vortags), aus den Einstellungen des Begrenzers beim Export. "
    "Eine Minute liegt über dem Grenzwert, wenn ihr Mittelwert es tut. Eine Minute ist "
    "protokolliert, wenn der Begrenzer für sie einen Messwert gespeichert hat; Minuten, in denen "
    "er aus war, sind es nicht und unterbrechen eine Dauer über dem Grenzwert."};
// %1 is the time zone. The SHA256SUMS file name and the check command are the same in every
// language, and Replace uses the same file name.
inline constexpr E Method4 = {
    "Times are the limiter's clock. On the day summer time starts the hour from 02:00 does not "
    "exist; on the day it ends that hour comes twice, first on summer time (time zone %1). The "
    "files named in SHA256SUMS can be checked with: sha256sum -c SHA256SUMS",
    "Tijden zijn die van de klok van de begrenzer. Op de dag dat de zomertijd begint bestaat het "
    "uur vanaf 02:00 niet; op de dag dat hij eindigt komt dat uur twee keer, eerst in zomertijd "
    "(tijdzone %1). De bestanden in SHA256SUMS zijn te controleren met: sha256sum -c SHA256SUMS",
    "Les heures sont celles de l'horloge du limiteur. Le jour du passage à l'heure d'été, "
    "l'heure dès 02:00 n'existe pas ; le jour du retour, elle revient deux fois, d'abord à "
    "l'heure d'été (fuseau %1). Les fichiers listés dans SHA256SUMS se vérifient par : sha256sum "
    "-c SHA256SUMS",
    "Zeiten sind die der Uhr des Begrenzers. Am Tag, an dem die Sommerzeit beginnt, fehlt die "
    "Stunde ab 02:00; am Tag, an dem sie endet, kommt diese Stunde zweimal, zuerst in Sommerzeit "
    "(Zeitzone %1). Die in SHA256SUMS genannten Dateien lassen sich prüfen mit: sha256sum -c "
    "SHA256SUMS"};
// Heading for a single day's figures, next to Summary, which covers the whole period.
inline constexpr E DayFigures = {"The day", "De dag", "La journée", "Der Tag"};
inline constexpr E Events = {"Events", "Gebeurtenissen", "Événements", "Ereignisse"};
inline constexpr E Event = {"Event", "Gebeurtenis", "Événement", "Ereignis"};
inline constexpr E NoEvents = {"no events", "geen gebeurtenissen", "aucun événement",
                               "keine Ereignisse"};
// In parentheses in every language, so it can follow a heading as it stands.
inline constexpr E Continued = {"(continued)", "(vervolg)", "(suite)", "(Fortsetzung)"};
inline constexpr E ChartAverage = {"Average (1 min)", "Gemiddelde (1 min)", "Moyenne (1 min)",
                                   "Mittelwert (1 min)"};
inline constexpr E ChartPeak = {"Peak (1 min)", "Piek (1 min)", "Crête (1 min)", "Spitze (1 min)"};
// Technical notation, the same in all four languages, as is the unit in AxisLevel.
inline constexpr E ChartLaeq = {"LAeq,15min", "LAeq,15min", "LAeq,15min", "LAeq,15min"};
// Uses the incomplete-window rule from Method2 (fewer than half of the minutes logged).
inline constexpr E ChartIncomplete = {"LAeq,15min incomplete", "LAeq,15min onvolledig",
                                      "LAeq,15min incomplet", "LAeq,15min unvollständig"};
inline constexpr E ChartLimit = {"Limit", "Grens", "Limite", "Grenzwert"};
inline constexpr E AxisLevel = {"dB(A)", "dB(A)", "dB(A)", "dB(A)"};
inline constexpr E AxisTime = {"Time", "Tijd", "Heure", "Zeit"};
// %1 is the current page and %2 the number of pages.
inline constexpr E Page = {"Page %1 of %2", "Pagina %1 van %2", "Page %1 sur %2",
                           "Seite %1 von %2"};
// %1 is the day's number of minutes. A normal day has 24·60 = 1440; the day the hour is skipped
// has 1380, and the day it comes twice has 1500.
inline constexpr E ClockChange = {"The clock changed on this day: %1 minutes instead of 1440.",
                                  "De klok verzette deze dag: %1 minuten in plaats van 1440.",
                                  "L'horloge a changé ce jour : %1 minutes au lieu de 1440.",
                                  "An diesem Tag wurde die Uhr umgestellt: %1 Minuten statt 1440."};
// %1 is the number of samples left out because their minute was already logged.
inline constexpr E Overlapping = {
    "%1 samples fell on minutes already logged (the clock was set back) and are left out.",
    "%1 metingen vielen op al gelogde minuten (de klok werd teruggezet) en zijn weggelaten.",
    "%1 mesures tombaient sur des minutes déjà enregistrées (horloge reculée) et sont omises.",
    "%1 Messwerte fielen auf schon protokollierte Minuten (Uhr zurückgestellt) und sind "
    "weggelassen."};
// %1 is the number of samples dated after the day's midnight that are left out.
inline constexpr E Outside = {
    "%1 samples fell outside the day (after midnight) and are left out.",
    "%1 metingen vielen buiten de dag (na middernacht) en zijn weggelaten.",
    "%1 mesures tombaient hors de la journée (après minuit) et sont omises.",
    "%1 Messwerte fielen außerhalb des Tages (nach Mitternacht) und sind weggelassen."};
// Heading for event records that could not be read, kept apart from the events listed under
// Events.
inline constexpr E IllegalRecords = {"Unreadable event records", "Onleesbare gebeurtenisrecords",
                                     "Événements illisibles", "Unlesbare Ereignisse"};

// The window.
inline constexpr E MenuItem = {"Report...", "Rapport...", "Rapport...", "Bericht..."};
// Caption of the window, as against Title, which heads the PDF.
inline constexpr E Caption = {"Evidence report", "Bewijsrapport", "Rapport de preuve",
                              "Nachweisbericht"};
inline constexpr E FirstDay = {"First day:", "Eerste dag:", "Premier jour :", "Erster Tag:"};
inline constexpr E LastDay = {"Last day:", "Laatste dag:", "Dernier jour :", "Letzter Tag:"};
inline constexpr E Formats = {"Files", "Bestanden", "Fichiers", "Dateien"};
inline constexpr E Pdf = {"PDF report", "PDF-rapport", "Rapport PDF", "PDF-Bericht"};
// Names the two kinds of data the CSV holds; per the header note, the CSV headings themselves stay
// in English.
inline constexpr E Csv = {
    "CSV data (minutes and LAeq,15min)", "CSV-gegevens (minuten en LAeq,15min)",
    "Données CSV (minutes et LAeq,15min)", "CSV-Daten (Minuten und LAeq,15min)"};
inline constexpr E Folder = {"Folder:", "Map:", "Dossier :", "Ordner:"};
inline constexpr E Browse = {"Browse...", "Bladeren...", "Parcourir...", "Durchsuchen..."};
inline constexpr E Name = {"File name:", "Bestandsnaam:", "Nom de fichier :", "Dateiname:"};
inline constexpr E Create = {"Create report", "Rapport maken", "Créer le rapport",
                             "Bericht erstellen"};
inline constexpr E Cancel = {"Cancel", "Annuleren", "Annuler", "Abbrechen"};
// Wording for the reads of the limiter's own details that come before any day is read.
inline constexpr E ReadingDevice = {
    "Reading the limiter's details...", "Gegevens van de begrenzer lezen...",
    "Lecture des données du limiteur...", "Daten des Begrenzers lesen..."};
// %1 is the number of the day being read and %2 the number of days.
inline constexpr E ReadingDay = {"Reading day %1 of %2...", "Dag %1 van %2 lezen...",
                                 "Lecture du jour %1 sur %2...", "Tag %1 von %2 lesen..."};
inline constexpr E ReadingDays = {"Reading the logged days...", "Gelogde dagen lezen...",
                                  "Lecture des jours enregistrés...",
                                  "Protokollierte Tage lesen..."};
inline constexpr E Writing = {"Writing the files...", "Bestanden schrijven...",
                              "Écriture des fichiers...", "Dateien schreiben..."};
inline constexpr E Written = {"Report written", "Rapport geschreven", "Rapport écrit",
                              "Bericht geschrieben"};
// \r splits the text into lines and \r\r leaves an empty line before the question. The German text
// puts its verb after %1, so the folder sits in the middle of that sentence.
inline constexpr E WrittenText = {
    "The report was written to the folder\r%1\r\rOpen the folder?",
    "Het rapport staat in de map\r%1\r\rDe map openen?",
    "Le rapport a été écrit dans le dossier\r%1\r\rOuvrir le dossier ?",
    "Der Bericht wurde in den Ordner\r%1\rgeschrieben.\r\rOrdner "
    "öffnen?"};
// Covers the case where neither Pdf nor Csv is chosen.
inline constexpr E NoFormat = {"Choose the PDF report, the CSV data or both.",
                               "Kies het PDF-rapport, de CSV-gegevens of beide.",
                               "Choisissez le rapport PDF, les données CSV ou les deux.",
                               "Wählen Sie den PDF-Bericht, die CSV-Daten oder beides."};
// Wording for a range whose first day is after its last, a range TocRange would turn into no days.
inline constexpr E BadRange = {
    "The first day lies after the last day.", "De eerste dag ligt na de laatste dag.",
    "Le premier jour est après le dernier jour.", "Der erste Tag liegt nach dem letzten Tag."};
inline constexpr E NoFolder = {"Choose an existing folder for the report.",
                               "Kies een bestaande map voor het rapport.",
                               "Choisissez un dossier existant pour le rapport.",
                               "Wählen Sie einen vorhandenen Ordner für den Bericht."};
inline constexpr E BadName = {
    "The file name may not be empty, name a folder or hold any of / \\ : * ? \" < > |",
    "De bestandsnaam mag niet leeg zijn, geen map noemen en geen / \\ : * ? \" < > | bevatten",
    "Le nom de fichier ne peut être vide, désigner un dossier ni contenir / \\ : * ? \" < > |",
    "Der Dateiname darf nicht leer sein, keinen Ordner nennen und keines von / \\ : * ? \" < > | "
    "enthalten"};
// Takes an existing SHA256SUMS file in the folder as the sign that a report is already there.
inline constexpr E Replace = {"The folder already holds a report (SHA256SUMS). Replace it?",
                              "De map bevat al een rapport (SHA256SUMS). Vervangen?",
                              "Le dossier contient déjà un rapport (SHA256SUMS). Le remplacer ?",
                              "Der Ordner enthält schon einen Bericht (SHA256SUMS). Ersetzen?"};
// Ends with a colon and a space in every language, so the reason can follow directly.
inline constexpr E Failed = {
    "The report could not be written: ", "Het rapport kon niet worden geschreven: ",
    "Impossible d'écrire le rapport : ", "Der Bericht konnte nicht geschrieben werden: "};
// Says that nothing was written, which separates a lost limiter during reading from a failure
// while writing, for which Failed is used.
inline constexpr E Lost = {"The limiter went away while the report was read; nothing was written.",
                           "De begrenzer verdween tijdens het lezen; er is niets geschreven.",
                           "Le limiteur a disparu pendant la lecture ; rien n'a été écrit.",
                           "Der Begrenzer war während des Lesens weg; es wurde nichts "
                           "geschrieben."};
// Wording for a limiter whose log holds no days at all.
inline constexpr E NoDays = {
    "The limiter has no logged days.", "De begrenzer heeft geen gelogde dagen.",
    "Le limiteur n'a aucun jour enregistré.", "Der Begrenzer hat keine protokollierten Tage."};

} // namespace lmt::client::txt::report
