/*
 * Defines every text the user sees as one four-language entry, collects the status-bar texts in
 * one translation list, and turns an entry plus a language index into a QString. Each entry holds
 * its English, Dutch, French and German text in that order. TranslateStatusPanel walks
 * StatusBarList, so a panel text written in one language can be found again and rewritten in
 * another when the user switches language.
 */
#pragma once

// The client's language entries: every text the user sees, in English, Dutch,
// French and German (UTF-8). Shared texts (status bar, message boxes, common
// words) live here so every window and every later dialog uses the same entry;
// a window's own captions may live in its own file.

#include <Language.h>

#include <QString>

#include <array>

namespace lmt::client::txt {

using E = lmt::LanguageEntry;

// --- Status bar (in the order of the translation list) ---------------------
inline constexpr E Connecting = {"Connecting...", "Verbinden...", "Connexion en cours...",
                                 "Verbindungsaufbau..."};
// Matched as a whole string: switching from Dutch (1) to German (3) turns a panel showing
// "Onderhandelen..." into "Aushandeln...". The same text with anything appended stays as it is.
inline constexpr E Negotiating = {"Negotiating...", "Onderhandelen...", "Négociation...",
                                  "Aushandeln..."};
// Status-bar entries should differ within each language. The switch keeps trying after a match, so
// a text equal to two entries in the previous language ends up as the later of the two.
inline constexpr E FailedToConnect = {"Failed to connect", "Verbinden mislukt",
                                      "Échec de la connexion", "Verbindung fehlgeschlagen"};
// Whole-string equality keeps this entry apart from ConnectedToDisplay and ConnectedToServer:
// "Connected to LMT display" never matches "Connected".
inline constexpr E Connected = {"Connected", "Verbonden", "Connecté", "Verbunden"};
// The French texts put a space before ':' and '!'. The comparison is exact, so a panel text must
// carry these characters and spaces to be translated.
inline constexpr E PowerSupplyDefective = {
    "Critical failure: Power-supply defective!", "Kritieke fout: voeding defect!",
    "Panne critique : alimentation défectueuse !", "Kritischer Fehler: Netzteil defekt!"};
// Compared character by character, accents included. A panel text that differs in any character
// does not match and stays in the old language.
inline constexpr E MicrophoneFailed = {
    "Audio attenuated: Microphone failed", "Audio verzwakt: microfoon defect",
    "Audio atténué : microphone défaillant", "Audio gedämpft: Mikrofon ausgefallen"};
// Each of the three audio states (this one, MicrophoneFailed and CoverOpened) is its own list
// entry, so a switch rewrites whichever of them the panel shows.
inline constexpr E VcaFailed = {"Audio muted: VCA failed", "Audio gedempt: VCA defect",
                                "Audio coupé : VCA défaillant", "Audio stumm: VCA ausgefallen"};
inline constexpr E CoverOpened = {"Audio muted: Cover opened", "Audio gedempt: deksel geopend",
                                  "Audio coupé : capot ouvert", "Audio stumm: Deckel geöffnet"};
// Switching from German (3) to English (0) turns "Speicher voll" into "Memory full".
inline constexpr E MemoryFull = {"Memory full", "Geheugen vol", "Mémoire pleine", "Speicher voll"};
// "LMT" is the same in all four texts, but the whole string is still unique to this entry in each
// language.
inline constexpr E OperatingCorrectly = {"LMT operating correctly", "LMT werkt correct",
                                         "LMT fonctionne correctement", "LMT arbeitet korrekt"};
inline constexpr E NoDevice = {
    "No device connected to server...", "Geen apparaat aangesloten op de server...",
    "Aucun appareil connecté au serveur...", "Kein Gerät am Server angeschlossen..."};
// ServerReadOnly and ServerReadWrite start with this text. Exact matching keeps the three apart,
// so "Server ready; Read only" is translated by its own entry and not by this one.
inline constexpr E ServerReady = {"Server ready", "Server gereed", "Serveur prêt", "Server bereit"};
inline constexpr E NotConnected = {"Not connected", "Geen verbinding", "Non connecté",
                                   "Nicht verbunden"};
// Empty in every language, so an empty panel matches it and comes out empty in any target
// language. A cleared panel stays clear across a switch.
inline constexpr E Empty = {"", "", "", ""};
inline constexpr E Working = {"Working...", "Bezig...", "En cours...", "In Arbeit..."};
inline constexpr E ConfigurationInvalid = {"Configuration invalid", "Configuratie ongeldig",
                                           "Configuration invalide", "Konfiguration ungültig"};
// Upper-case in all four languages, and QString equality is case-sensitive, so a lower-case
// "test-mode" on a panel would not be translated.
inline constexpr E TestMode = {"TEST-MODE", "TESTMODUS", "MODE TEST", "TEST-MODUS"};
inline constexpr E HardwareFailure = {"Hardware failure!", "Hardwarefout!", "Panne matérielle !",
                                      "Hardwarefehler!"};
inline constexpr E NotGraduated = {"Not graduated", "Niet geijkt", "Non étalonné", "Nicht geeicht"};
inline constexpr E ServerReadOnly = {"Server ready; Read only", "Server gereed; alleen lezen",
                                     "Serveur prêt ; lecture seule", "Server bereit; nur Lesen"};
// The blank after the slash is part of the text in every language; a panel text must keep it to
// match.
inline constexpr E ServerReadWrite = {
    "Server ready; Read/ write", "Server gereed; lezen/ schrijven",
    "Serveur prêt ; lecture/ écriture", "Server bereit; Lesen/ Schreiben"};
inline constexpr E SanctionActive = {"Sanction active", "Sanctie actief", "Sanction en cours",
                                     "Sanktion aktiv"};
// Last of the 23 list entries. A new status-bar text needs an entry here and a place in
// StatusBarList, whose declared size of 23 must be raised with it.
inline constexpr E ConnectedToDisplay = {"Connected to LMT display", "Verbonden met LMT-display",
                                         "Connecté à l'afficheur LMT", "Mit LMT-Display verbunden"};

// The texts the status bar can show, in the order the language switch tries them.
inline constexpr std::array<const E*, 23> StatusBarList = {&Connecting,
                                                           &Negotiating,
                                                           &FailedToConnect,
                                                           &Connected,
                                                           &PowerSupplyDefective,
                                                           &MicrophoneFailed,
                                                           &VcaFailed,
                                                           &CoverOpened,
                                                           &MemoryFull,
                                                           &OperatingCorrectly,
                                                           &NoDevice,
                                                           &ServerReady,
                                                           &NotConnected,
                                                           &Empty,
                                                           &Working,
                                                           &ConfigurationInvalid,
                                                           &TestMode,
                                                           &HardwareFailure,
                                                           &NotGraduated,
                                                           &ServerReadOnly,
                                                           &ServerReadWrite,
                                                           &SanctionActive,
                                                           &ConnectedToDisplay};

// --- Common words and message boxes ----------------------------------------
inline constexpr E English = {"English", "Engels", "Anglais", "Englisch"};
inline constexpr E Dutch = {"Dutch", "Nederlands", "Hollandais", "Niederländisch"};
inline constexpr E German = {"German", "Duits", "Allemand", "Deutsch"};
inline constexpr E French = {"French", "Frans", "Français", "Französisch"};
// The Dutch and German texts are both "Ja". Looking up a language from this text alone could not
// tell the two apart.
inline constexpr E Yes = {"Yes", "Ja", "Oui", "Ja"};
inline constexpr E No = {"No", "Nee", "Non", "Nein"};
inline constexpr E On = {"On", "Aan", "Mise en route", "Ein"};
inline constexpr E Off = {"Off", "Uit", "Arrêt", "Aus"};
inline constexpr E ReadingData = {"Reading data...", "Lezen van gegevens...",
                                  "Données de lecture...", "Lesen von Daten..."};
inline constexpr E DataflowInterrupted = {"Dataflow interrupted", "Datastroom onderbroken",
                                          "Le flux de données s'est interrompu",
                                          "Datenfluß unterbrach"};
inline constexpr E WantToWait = {"Do you want to wait?", "Wilt u nog wachten?",
                                 "Voulez-vous attendre?", "Möchten Sie warten?"};
inline constexpr E Error = {"Error", "Fout", "Erreur", "Fehler"};
// The English and French texts are identical. Entries may repeat a text across languages, because
// only the language index picks which text is shown.
inline constexpr E Question = {"Question", "Vraag", "Question", "Frage"};
inline constexpr E Cancel = {"Cancel", "Annuleren", "Annuler", "Abbrechen"};
inline constexpr E Test = {"Test", "Test", "Tester", "Testen"};
inline constexpr E ServerFoundBox = {"LMT server found!", "LMT-server gevonden!",
                                     "Serveur LMT trouvé !", "LMT-Server gefunden!"};
inline constexpr E ServerNotFoundBox = {
    "Unable to find LMT server!", "Kan de LMT-server niet vinden!",
    "Impossible de trouver le serveur LMT !", "LMT-Server nicht gefunden!"};
// Ends in a space in every language, so a text that follows can be joined to it directly.
inline constexpr E ServerFoundAt = {"LMT9 server found at ", "LMT9-server gevonden op ",
                                    "Serveur LMT9 trouvé à l'adresse ",
                                    "LMT9-Server gefunden unter "};
inline constexpr E ServerFound = {"Server found", "Server gevonden", "Serveur trouvé",
                                  "Server gefunden"};
inline constexpr E UseThisServer = {"Use this server?", "Deze server gebruiken?",
                                    "Utiliser ce serveur ?", "Diesen Server verwenden?"};
// Each language holds a carriage return between its statement and its question.
inline constexpr E QuitWhileConnected = {
    "You are connected to the communications server\rDo you want to quit the program?",
    "U bent verbonden met de communicatieserver\rWilt u het programma afsluiten?",
    "Vous êtes connecté au serveur de communication\rVoulez-vous quitter le programme ?",
    "Sie sind mit dem Kommunikationsserver verbunden\rMöchten Sie das Programm beenden?"};
inline constexpr E ConnectedToServer = {"Connected to server", "Verbonden met server",
                                        "Connecté au serveur", "Mit Server verbunden"};
inline constexpr E MaximumClients = {
    "The maximum number of clients is connected to the server!",
    "Het maximale aantal clients is met de server verbonden!",
    "Le nombre maximal de clients est déjà connecté au serveur !",
    "Die maximale Anzahl von Clients ist mit dem Server verbunden!"};
inline constexpr E CommunicationsError = {"Communications error", "Communicatiefout",
                                          "Erreur de communication", "Kommunikationsfehler"};
// This entry and the three after it end in ": " (" : " in French), so a detail can be appended
// directly after the prefix.
inline constexpr E BadlyFormedMessage = {"Badly formed message: ", "Onjuist bericht: ",
                                         "Message mal formé : ", "Fehlerhafte Nachricht: "};
inline constexpr E InvalidToken = {
    "Invalid token in data: ", "Ongeldig teken in gegevens: ",
    "Élément invalide dans les données : ", "Ungültiges Zeichen in Daten: "};
inline constexpr E UnknownData = {
    "Unknown data: ", "Onbekende gegevens: ", "Données inconnues : ", "Unbekannte Daten: "};
inline constexpr E IllegalCommand = {
    "Illegal command: ", "Ongeldig commando: ", "Commande illégale : ", "Unzulässiger Befehl: "};
inline constexpr E SettingsChangedBang = {"Settings changed!", "Instellingen gewijzigd!",
                                          "Paramètres modifiés !", "Einstellungen geändert!"};
inline constexpr E UploadNewSettings = {"Upload new settings?", "Nieuwe instellingen versturen?",
                                        "Envoyer les nouveaux paramètres ?",
                                        "Neue Einstellungen übertragen?"};

// --- About window and device texts -----------------------------------------
inline constexpr E GraduationDisabled = {"Graduation disabled", "IJking uitgeschakeld",
                                         "Étalonnage désactivé", "Eichung deaktiviert"};
// Display-state texts, chosen by DisplayStateEntry in DeviceInfo.cpp from the state codes 1, 2, 4
// and 8.
inline constexpr E DisplayNoData = {"No data", "Geen gegevens", "Pas de données", "Keine Daten"};
inline constexpr E DisplayMicrophone = {"Microphone", "Microfoon", "Microphone", "Mikrofon"};
inline constexpr E DisplayLmtLinked = {"LMT linked", "LMT gekoppeld", "LMT relié", "LMT verbunden"};
inline constexpr E DisplayLedTest = {"LED Test", "LED-test", "Test des LED", "LED-Test"};
// Unit labels carry a blank on both sides, so TimeUsedText can join number and unit directly ("1 y
// 0 m 1 d 0 h 30 m "). The trailing blank separates the label from the next number.
inline constexpr E UnitYears = {" y ", " j ", " a ", " J "};
// The same text as UnitMinutes in English, Dutch and French. Only the position within the
// time-used text tells months from minutes.
inline constexpr E UnitMonths = {" m ", " m ", " m ", " M "};
// The French day unit " j " is the same text as the Dutch year unit.
inline constexpr E UnitDays = {" d ", " d ", " j ", " T "};
inline constexpr E UnitHours = {" h ", " h ", " h ", " S "};
inline constexpr E UnitMinutes = {" m ", " m ", " m ", " M "};

// The text of an entry in a language (0 English .. 3 German).
inline QString Text(const E& entry, int language) {
    // The language index goes unchanged to lmt::SetLanguage, which yields the QString.
    return lmt::SetLanguage(entry, language);
}

// The status-bar rule of the language switch: a panel text that equals an entry
// of the list in the previous language becomes that entry in the current one.
// Every entry is tried, in list order, also after a match. Other texts stay.
QString TranslateStatusPanel(const QString& text, int previous, int current);

} // namespace lmt::client::txt
