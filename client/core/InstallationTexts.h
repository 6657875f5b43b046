/*
 * Collects the automatic installation's user texts, and those of its level entry dialog, as
 * four-language LanguageEntry constants; there are no functions and no state. Being inline
 * constexpr, each entry has a single address across every file that includes this header, so code
 * can tell entries apart by pointer. Several texts quote other entries' wording, such as button
 * names and accepted ranges. A change to one must therefore be carried into the others, in all
 * four languages.
 */
#pragma once

// The automatic installation's texts, in English, Dutch, French and German.

#include <Language.h>

namespace lmt::client::txt::install {

using E = lmt::LanguageEntry;

inline constexpr E Caption = {"Automatic LMT installation", "Automatische LMT-installatie",
                              "Installation automatique du LMT", "Automatische LMT-Installation"};
inline constexpr E Progress = {"Installation progress", "Voortgang installatie",
                               "Progression de l'installation", "Installationsfortschritt"};
// AdjustInput through MicCalibration are short phrases whose wording matches the longer prompts
// below, SetMixer through ReadCalibrated; keep each pair in step when rewording.
inline constexpr E AdjustInput = {"Adjust inputlevel", "Ingangsniveau instellen",
                                  "Régler le niveau d'entrée", "Eingangspegel einstellen"};
inline constexpr E AmplifierPower = {"Set amplifier power", "Versterkervermogen instellen",
                                     "Régler la puissance des amplis",
                                     "Verstärkerleistung einstellen"};
inline constexpr E MaximumLevel = {
    "Maximum allowed soundlevel", "Maximaal toegestaan geluidsniveau",
    "Niveau sonore maximal autorisé", "Maximal zulässiger Schallpegel"};
inline constexpr E CalibratingOutput = {"Calibrating outputlevel", "Uitgangsniveau kalibreren",
                                        "Calibrage du niveau de sortie",
                                        "Ausgangspegel kalibrieren"};
inline constexpr E MicCalibration = {"Microphone calibration", "Microfoonkalibratie",
                                     "Calibrage du microphone", "Mikrofonkalibrierung"};
// Opening tells the user to click this word and Cancel's, in each language, so renaming either
// button means rewording Opening too.
inline constexpr E Start = {"Start", "Start", "Démarrer", "Start"};
// SetMixer, SetAmplifiers, EnterMaximum and EnterCalibratedLabel all ask for a click on this word,
// in lower case except in German.
inline constexpr E Next = {"Next", "Volgende", "Suivant", "Weiter"};
inline constexpr E Cancel = {"Cancel", "Annuleren", "Annuler", "Abbrechen"};
inline constexpr E Done = {"Done", "Klaar", "Terminé", "Fertig"};
inline constexpr E Warning = {"Warning", "Waarschuwing", "Avertissement", "Warnung"};
// The French strings keep a space before '!' and ':' as French typography does; new French text
// should follow suit.
inline constexpr E WillAdjust = {
    "When you proceed your LMT settings will be adjusted automatically!",
    "Als u doorgaat, worden de instellingen van uw LMT automatisch aangepast!",
    "Si vous continuez, les réglages de votre LMT seront modifiés automatiquement !",
    "Wenn Sie fortfahren, werden die Einstellungen Ihres LMT automatisch angepasst!"};

// The names LMT9 and LMT stay untranslated in every language here, as in Caption and WillAdjust.
inline constexpr E Opening = {
    "This procedure will automatically install your LMT9 limiter. Click start to proceed, or "
    "cancel to abort.",
    "Deze procedure installeert uw LMT9-limiter automatisch. Klik op start om verder te gaan, of "
    "op annuleren om af te breken.",
    "Cette procédure installe automatiquement votre limiteur LMT9. Cliquez sur démarrer pour "
    "continuer, ou sur annuler pour abandonner.",
    "Dieser Ablauf installiert Ihren LMT9-Begrenzer automatisch. Klicken Sie auf Start, um "
    "fortzufahren, oder auf Abbrechen, um abzubrechen."};
// The mixer hint writes '0dB' with no blank in all four languages, unlike the level texts
// LevelText builds.
inline constexpr E SetMixer = {
    "Set the outputlevel of your mixer to the nominal level (eg. 0dB or normal readout on the "
    "VU-meters). When your are done click next.",
    "Zet het uitgangsniveau van uw mengpaneel op het nominale niveau (bijv. 0dB of normale "
    "uitslag op de VU-meters). Klik daarna op volgende.",
    "Réglez le niveau de sortie de votre table de mixage au niveau nominal (p. ex. 0dB ou "
    "affichage normal des VU-mètres). Cliquez ensuite sur suivant.",
    "Stellen Sie den Ausgangspegel Ihres Mischpults auf den Nennpegel ein (z. B. 0dB oder normale "
    "Anzeige der VU-Meter). Klicken Sie danach auf Weiter."};
inline constexpr E SetAmplifiers = {
    "Set the output power of your amplifiers to the maximum level. Then click next.",
    "Zet het uitgangsvermogen van uw versterkers op het maximum. Klik daarna op volgende.",
    "Réglez la puissance de sortie de vos amplificateurs au maximum. Cliquez ensuite sur suivant.",
    "Stellen Sie die Ausgangsleistung Ihrer Verstärker auf das Maximum. Klicken Sie danach auf "
    "Weiter."};
inline constexpr E EnterMaximum = {
    "Now enter the maximum allowed sound level, and click next.",
    "Voer nu het maximaal toegestane geluidsniveau in en klik op volgende.",
    "Saisissez maintenant le niveau sonore maximal autorisé, puis cliquez sur suivant.",
    "Geben Sie jetzt den maximal zulässigen Schallpegel ein und klicken Sie auf Weiter."};
// The Dutch text is two adjacent literals, which the compiler joins into one string.
inline constexpr E Adjusting = {"Now adjusting the soundlevel. Please wait...",
                                "Het geluidsniveau wordt nu ingesteld. Even "
                                "geduld...",
                                "Réglage du niveau sonore en cours. Veuillez patienter...",
                                "Der Schallpegel wird jetzt eingestellt. Bitte warten..."};
inline constexpr E WaitReduction = {"Wait for 0dB reduction", "Wachten op 0dB reductie",
                                    "Attente d'une réduction de 0dB", "Warten auf 0dB Reduktion"};
inline constexpr E Calculating = {"Calculating...", "Berekenen...", "Calcul en cours...",
                                  "Berechnung..."};
// Ends in a blank, so whatever is put after it needs no separator of its own.
inline constexpr E OutputAdjusted = {"Outputlevel adjusted to ", "Uitgangsniveau ingesteld op ",
                                     "Niveau de sortie réglé sur ",
                                     "Ausgangspegel eingestellt auf "};
// Identical in all four languages, unlike the dBA unit in AcceptedRange, which sits inside its
// sentence.
inline constexpr E Db = {"dB", "dB", "dB", "dB"};
inline constexpr E ReadCalibrated = {
    "Now read the actual soundlevel with a calibrated device, and enter this value.",
    "Meet nu het werkelijke geluidsniveau met een geijkte meter en voer deze waarde in.",
    "Mesurez maintenant le niveau sonore réel avec un appareil étalonné et saisissez cette "
    "valeur.",
    "Messen Sie jetzt den tatsächlichen Schallpegel mit einem geeichten Gerät und geben Sie "
    "diesen Wert ein."};
inline constexpr E Calibrated = {"The LMT9 is now calibrated!", "De LMT9 is nu gekalibreerd!",
                                 "Le LMT9 est maintenant calibré !",
                                 "Der LMT9 ist jetzt kalibriert!"};
// InputTooLow says nothing of stopping, while LimiterLost and NotSettling both say the
// installation has been stopped.
inline constexpr E InputTooLow = {"Input level is too low!", "Ingangsniveau is te laag!",
                                  "Le niveau d'entrée est trop faible !",
                                  "Eingangspegel ist zu niedrig!"};
inline constexpr E LimiterLost = {
    "The limiter stopped answering. The installation has been stopped.",
    "De limiter antwoordt niet meer. De installatie is gestopt.",
    "Le limiteur ne répond plus. L'installation a été arrêtée.",
    "Der Begrenzer antwortet nicht mehr. Die Installation wurde angehalten."};
inline constexpr E NotSettling = {
    "The output level did not settle in time. The installation has been stopped.",
    "Het uitgangsniveau kwam niet op tijd tot rust. De installatie is gestopt.",
    "Le niveau de sortie ne s'est pas stabilisé à temps. L'installation a été arrêtée.",
    "Der Ausgangspegel hat sich nicht rechtzeitig eingependelt. Die Installation wurde "
    "angehalten."};

// The level entry dialog.
inline constexpr E Soundlevel = {"Soundlevel", "Geluidsniveau", "Niveau sonore", "Schallpegel"};
// EnterMaximumLabel asks only for the value; EnterCalibratedLabel also repeats the instruction to
// click next, matching Next in each language.
inline constexpr E EnterMaximumLabel = {
    "Enter the maximum soundlevel:", "Voer het maximale geluidsniveau in:",
    "Saisissez le niveau sonore maximal :", "Geben Sie den maximalen Schallpegel ein:"};
inline constexpr E EnterCalibratedLabel = {
    "Enter the current calibrated soundlevel and click next",
    "Voer het huidige geijkte geluidsniveau in en klik op volgende",
    "Saisissez le niveau sonore étalonné actuel et cliquez sur suivant",
    "Geben Sie den aktuellen geeichten Schallpegel ein und klicken Sie auf Weiter"};
// %1 and %2: the lowest and the highest level accepted.
inline constexpr E AcceptedRange = {"Accepted: %1 to %2 dBA", "Toegestaan: %1 tot %2 dBA",
                                    "Accepté : de %1 à %2 dBA", "Zulässig: %1 bis %2 dBA"};
inline constexpr E InvalidValue = {"Invalid value", "Ongeldige waarde", "Valeur non valide",
                                   "Ungültiger Wert"};
// The bounds 70 and 120 are written into all four strings and are not tied to any constant.
// Whatever check shows this text must use the same range, and a new range means editing every
// language.
inline constexpr E ThresholdRange = {"Theshold values must be in the range 70...120",
                                     "Drempelwaarden moeten tussen 70 en 120 liggen",
                                     "Les seuils doivent être compris entre 70 et 120",
                                     "Schwellenwerte müssen zwischen 70 und 120 liegen"};
// Here the bounds are 50 and 140, again spelled out in each string rather than taken from a
// constant.
inline constexpr E CalibratedRange = {"Values must be in the range 50...140",
                                      "Waarden moeten tussen 50 en 140 liggen",
                                      "Les valeurs doivent être comprises entre 50 et 140",
                                      "Werte müssen zwischen 50 und 140 liegen"};

} // namespace lmt::client::txt::install
