/*
 * Keeps the language, port, operator name and update server settings under fixed section and key
 * names, and maps language indices to stored names and back. Each call builds its own IniFile on
 * path_, so no value is cached between calls, and every write is saved before the call returns.
 */
#include <core/Settings.h>

#include <IniFile.h>
#include <Language.h>

#include <QDir>

namespace lmt::config {

namespace {
// These names are shared by the language and port calls, so a key is read and written under the
// same spelling.
const QString Program = QStringLiteral("Program");
const QString LanguageKey = QStringLiteral("Language");
const QString Unknown = QStringLiteral("Unknown");
} // namespace

QString Settings::PathIn(const QString& dir) {
    return QDir(dir).filePath(QStringLiteral("LMT67.ini"));
}

// Any other index, out-of-range ones included, gives English. StartUpLanguage reads that name back
// as the index English.
QString LanguageName(int index) {
    switch (index) {
    case Dutch:
        return QStringLiteral("Dutch");
    case French:
        return QStringLiteral("French");
    case German:
        return QStringLiteral("German");
    default:
        return QStringLiteral("English");
    }
}

int Settings::StartUpLanguage(const QLocale& locale) const {
    IniFile ini(path_);
    bool dirty = false;
    // A file without Init reads as FALSE. On that first start the file is marked and Language is
    // reset to Unknown, so the locale decides below.
    if (ini.ReadString(QStringLiteral("LMT"), QStringLiteral("Init"), QStringLiteral("FALSE")) ==
        QStringLiteral("FALSE")) {
        ini.WriteString(QStringLiteral("LMT"), QStringLiteral("Init"), QStringLiteral("TRUE"));
        ini.WriteString(Program, LanguageKey, Unknown);
        dirty = true;
    }
    const QString name = ini.ReadString(Program, LanguageKey, Unknown);
    int index = English;
    if (name == QStringLiteral("Dutch"))
        index = Dutch;
    else if (name == QStringLiteral("French"))
        index = French;
    else if (name == QStringLiteral("German"))
        index = German;
    if (name == Unknown) {
        // Only Dutch and French locales are recognised; German ones get English.
        index = LanguageFromLocale(locale, 3);
        ini.WriteString(Program, LanguageKey, LanguageName(index));
        dirty = true;
    }
    // The file is saved only when something was written, so an ordinary start leaves it as it is.
    if (dirty)
        ini.Save();
    return index;
}

void Settings::WriteLanguage(int index) const {
    IniFile ini(path_);
    ini.WriteString(Program, LanguageKey, LanguageName(index));
    ini.Save();
}

QString Settings::Port() const {
    // The COM1 default is returned but never written to the file.
    return IniFile(path_).ReadString(Program, QStringLiteral("Communication"),
                                     QStringLiteral("COM1"));
}

void Settings::WritePort(const QString& name) const {
    IniFile ini(path_);
    ini.WriteString(Program, QStringLiteral("Communication"), name);
    ini.Save();
}

QString Settings::OperatorName() const {
    return IniFile(path_).ReadString(Program, QStringLiteral("OperatorName"));
}

void Settings::WriteOperatorName(const QString& name) const {
    IniFile ini(path_);
    ini.WriteString(Program, QStringLiteral("OperatorName"), name);
    ini.Save();
}

QString Settings::UpdateServer() const {
    return IniFile(path_).ReadString(QStringLiteral("Internet"), QStringLiteral("UpdateServer"));
}

} // namespace lmt::config
