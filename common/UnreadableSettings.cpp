/*
 * Reports a settings file that cannot be read. It always writes an English line to standard error
 * and, when prompts are given, shows a warning in the program's language.
 */
#include "UnreadableSettings.h"

#include "IniFile.h"
#include "Prompts.h"

#include <QDir>

#include <cstdio>

namespace lmt {

bool ReportUnreadableSettings(const QString& path, int language, Prompts* prompts) {
    const QString why = IniFile::ReadProblem(path);
    // An empty reason means there is nothing to report, and the function returns false.
    if (why.isEmpty())
        return false;
    const QString shown = QDir::toNativeSeparators(path);
    std::fprintf(
        stderr, "%s\n",
        SetLanguage(UnreadableSettingsText, English).arg(shown, why).toLocal8Bit().constData());
    if (prompts)
        prompts->Warning(SetLanguage(UnreadableSettingsCaption, language),
                         SetLanguage(UnreadableSettingsText, language).arg(shown, why));
    return true;
}

} // namespace lmt
