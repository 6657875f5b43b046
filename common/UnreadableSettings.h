#pragma once

#include "Language.h"

#include <QString>

namespace lmt {

class Prompts;

// What the desktop programs say when their settings file exists but could
// not be read: they start with the built-in settings and leave the file as it
// is (nothing is saved to it until it can be read).
inline constexpr LanguageEntry UnreadableSettingsCaption{"Settings", "Instellingen", "Paramètres",
                                                         "Einstellungen"};
inline constexpr LanguageEntry UnreadableSettingsText{
    "The settings file %1 could not be read (%2). The program starts with its built-in settings "
    "and leaves the file as it is; changes are not saved until the file can be read again.",
    "Het instellingenbestand %1 kon niet worden gelezen (%2). Het programma start met de "
    "standaardinstellingen en laat het bestand ongewijzigd; wijzigingen worden pas opgeslagen als "
    "het bestand weer leesbaar is.",
    "Le fichier de paramètres %1 n'a pas pu être lu (%2). Le programme démarre avec ses paramètres "
    "par défaut et laisse le fichier tel quel ; les modifications ne seront enregistrées que "
    "lorsque le fichier pourra de nouveau être lu.",
    "Die Einstellungsdatei %1 konnte nicht gelesen werden (%2). Das Programm startet mit seinen "
    "Standardeinstellungen und lässt die Datei unverändert; Änderungen werden erst gespeichert, "
    "wenn die Datei wieder gelesen werden kann."};

// When the ini file at path exists but cannot be read: one line on standard
// error and, with prompts, a box in the program's language. Returns whether
// there was something to say.
bool ReportUnreadableSettings(const QString& path, int language, Prompts* prompts);

} // namespace lmt
