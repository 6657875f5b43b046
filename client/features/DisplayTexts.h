/*
 * Holds the display dialog's captions as LanguageEntry values, each listing its text in English,
 * Dutch, French and German in that order, so that one entry serves every language the client
 * offers.
 */
#pragma once

// The display dialog's texts, in English, Dutch, French and German.

#include <Language.h>

namespace lmt::client::txt::display {

using E = lmt::LanguageEntry;

// Window title of the display configuration dialog.
inline constexpr E Caption = {"Display configuration", "Displayconfiguratie",
                              "Configuration de l'afficheur", "Display-Konfiguration"};
inline constexpr E BarFunction = {"Bar function", "Balkfunctie", "Fonction de la barre",
                                  "Balkenfunktion"};
inline constexpr E VuMeter = {"VU-Meter", "VU-meter", "VU-mètre", "VU-Meter"};
inline constexpr E ReductionMeter = {"Reduction meter", "Reductiemeter", "Indicateur de réduction",
                                     "Reduktionsanzeige"};
inline constexpr E MicThreshold = {"Microphone threshold", "Microfoondrempel",
                                   "Seuil du microphone", "Mikrofonschwelle"};
// The box of the weighting curves.
inline constexpr E MicrophoneSettings = {"Microphone settings", "Microfooninstellingen",
                                         "Réglages du microphone", "Mikrofoneinstellungen"};
// The ANSI weighting names read the same in all four languages, yet each stays a full entry so
// that it can be used like any other caption.
inline constexpr E AnsiA = {"ANSI-A", "ANSI-A", "ANSI-A", "ANSI-A"};
inline constexpr E AnsiB = {"ANSI-B", "ANSI-B", "ANSI-B", "ANSI-B"};
inline constexpr E AnsiC = {"ANSI-C", "ANSI-C", "ANSI-C", "ANSI-C"};
inline constexpr E MicCorrection = {"Mic. correction", "Microfooncorrectie", "Correction micro",
                                    "Mikrofonkorrektur"};
inline constexpr E Dimming = {"Display dimming", "Display dimmen", "Gradation de l'afficheur",
                              "Display-Dimmung"};
inline constexpr E Intensity = {"Display intensity", "Helderheid display",
                                "Luminosité de l'afficheur", "Display-Helligkeit"};
inline constexpr E On = {"On", "Aan", "Mise en route", "Ein"};
inline constexpr E Off = {"Off", "Uit", "Arrêt", "Aus"};
inline constexpr E Digits = {"Digits", "Cijfers", "Chiffres", "Ziffern"};
inline constexpr E Text = {"Text", "Tekst", "Texte", "Text"};
inline constexpr E Bar = {"Bar", "Balk", "Barre", "Balken"};
// High, Medium, Low and IntensityOff give the four levels in the order Hi, Med., Low, Off, the
// same order as each row of the dialog's intensity buttons.
inline constexpr E High = {"Hi", "Hoog", "Fort", "Hoch"};
inline constexpr E Medium = {"Med.", "Gem.", "Moy.", "Mittel"};
inline constexpr E Low = {"Low", "Laag", "Faible", "Niedrig"};
// A separate entry from Off: in French this one reads "Off" while Off reads "Arrêt", so the
// intensity column and the on/off choice can word it differently.
inline constexpr E IntensityOff = {"Off", "Uit", "Off", "Aus"};
inline constexpr E IntegrationTime = {"Int. time", "Integratietijd", "Temps d'intégration",
                                      "Integrationszeit"};
// LedTest and StopLedTest label the pair of LED test buttons, which the dialog shows only with the
// service code.
inline constexpr E LedTest = {"LED Test", "LED-test", "Test des LED", "LED-Test"};
inline constexpr E StopLedTest = {"Stop LED Test", "LED-test stoppen", "Arrêter le test des LED",
                                  "LED-Test beenden"};

} // namespace lmt::client::txt::display
