/*
 * Reads and writes the client's INI settings. Each method opens the file at path_ afresh through
 * IniFile, reads or changes a few keys, and saves; a failed write is only logged. StartUp seeds
 * defaults on first run and resolves the program language index, where 0 to 3 stand for English,
 * Dutch, French and German. The security codes are checked for shape and fall back to built-in
 * defaults when they do not fit. The installer identity is read and stored through one table of
 * keys, member pointers and length caps.
 */
#include <core/ClientSettings.h>

#include <IniFile.h>

#include <QLoggingCategory>

namespace lmt::client {

Q_LOGGING_CATEGORY(lcSettings, "lmt.client.settings")

namespace {
const QString kLmt9 = QStringLiteral("LMT9");
const QString kProgram = QStringLiteral("Program");
const QString kConnection = QStringLiteral("Connection");
const QString kSecurity = QStringLiteral("Security");

// A failed write is only logged, so callers carry on with the values they already hold.
void Save(const IniFile& ini) {
    QString error;
    if (!ini.Save(&error))
        qCWarning(lcSettings) << "cannot write" << ini.Path() << error;
}

// Also true for an empty text, so callers check the length first.
bool AllOf(const QString& text, bool (*ok)(QChar)) {
    for (QChar c : text)
        if (!ok(c))
            return false;
    return true;
}
// Only plain ASCII letters count; accented letters fail.
bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
bool IsDigitOrLower(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
} // namespace

// Maps an index to the name stored in the file; any index outside 1..3, negative ones included, is
// written as English.
QString ClientSettings::LanguageName(int index) {
    switch (index) {
    case 1:
        return QStringLiteral("Dutch");
    case 2:
        return QStringLiteral("French");
    case 3:
        return QStringLiteral("German");
    default:
        return QStringLiteral("English");
    }
}

// On a first run (Init missing or FALSE) the defaults are written and saved before the language is
// read. Example: with Language still Unknown under a French locale, 2 is returned and French is
// stored; a later start reads French and returns 2 without looking at the locale.
int ClientSettings::StartUp(const QLocale& locale) const {
    IniFile ini(path_);
    if (ini.ReadString(kLmt9, QStringLiteral("Init"), QStringLiteral("FALSE")) ==
        QLatin1String("FALSE")) {
        ini.WriteString(kLmt9, QStringLiteral("Init"), QStringLiteral("TRUE"));
        ini.WriteString(kProgram, QStringLiteral("Language"), QStringLiteral("Unknown"));
        ini.WriteString(QStringLiteral("Updates"), QStringLiteral("Autoupdate"),
                        QStringLiteral("Disabled"));
        ini.WriteString(kConnection, QStringLiteral("IPAddress"), QStringLiteral("localhost"));
        Save(ini);
    }
    const QString name =
        ini.ReadString(kProgram, QStringLiteral("Language"), QStringLiteral("Unknown"));
    if (name == QLatin1String("Unknown")) {
        // German is never chosen from the locale: only Dutch and French are.
        int index = 0;
        if (locale.language() == QLocale::Dutch)
            index = 1;
        else if (locale.language() == QLocale::French)
            index = 2;
        ini.WriteString(kProgram, QStringLiteral("Language"), LanguageName(index));
        Save(ini);
        return index;
    }
    if (name == QLatin1String("Dutch"))
        return 1;
    if (name == QLatin1String("French"))
        return 2;
    if (name == QLatin1String("German"))
        return 3;
    // Any other stored name, English or an unexpected text, gives 0.
    return 0;
}

void ClientSettings::WriteLanguage(int index) const {
    IniFile ini(path_);
    ini.WriteString(kProgram, QStringLiteral("Language"), LanguageName(index));
    Save(ini);
}

QString ClientSettings::IPAddress() const {
    return IniFile(path_).ReadString(kConnection, QStringLiteral("IPAddress"),
                                     QStringLiteral("localhost"));
}

QString ClientSettings::RemoteIPAddress() const {
    return IniFile(path_).ReadString(kConnection, QStringLiteral("RemoteIPAddress"));
}

// A local connection stores localhost and keeps a typed address aside as RemoteIPAddress; a remote
// one stores the address itself and drops the kept one. Encryption is written as No on every
// store.
void ClientSettings::StoreConnection(bool local, const QString& addressWithoutBlanks,
                                     bool addressTyped) const {
    IniFile ini(path_);
    if (local) {
        ini.WriteString(kConnection, QStringLiteral("IPAddress"), QStringLiteral("localhost"));
        if (addressTyped)
            ini.WriteString(kConnection, QStringLiteral("RemoteIPAddress"), addressWithoutBlanks);
    } else {
        ini.WriteString(kConnection, QStringLiteral("IPAddress"), addressWithoutBlanks);
        ini.DeleteKey(kConnection, QStringLiteral("RemoteIPAddress"));
    }
    ini.WriteString(kConnection, QStringLiteral("Encryption"), QStringLiteral("No"));
    Save(ini);
}

// Example: a 12-letter code is returned as stored; an 11-letter code, or one that holds a digit,
// logs a warning and yields DefaultServiceCode; a missing or empty key yields the default without
// a warning.
QString ClientSettings::ServiceCode() const {
    const QString code = IniFile(path_).ReadString(kSecurity, QStringLiteral("ServiceCode"));
    if (code.size() == 12 && AllOf(code, IsAsciiLetter))
        return code;
    if (!code.isEmpty())
        qCWarning(lcSettings)
            << "[Security] ServiceCode must be 12 letters; the built-in one is used";
    return QString::fromLatin1(DefaultServiceCode);
}

// The code needs exactly 13 characters, each an ASCII digit or a lower-case letter, so any
// upper-case letter sends it to the default.
QString ClientSettings::ResetCode() const {
    const QString code = IniFile(path_).ReadString(kSecurity, QStringLiteral("ResetCode"));
    if (code.size() == 13 && AllOf(code, IsDigitOrLower))
        return code;
    if (!code.isEmpty())
        qCWarning(lcSettings) << "[Security] ResetCode must be 13 digits or lower-case letters; "
                                 "the built-in one is used";
    return QString::fromLatin1(DefaultResetCode);
}

// Only the exact text TRUE enables it; a missing key reads as FALSE.
bool ClientSettings::AutoUpdate() const {
    return IniFile(path_).ReadString(QStringLiteral("Internet"), QStringLiteral("AutoUpdate"),
                                     QStringLiteral("FALSE")) == QLatin1String("TRUE");
}

namespace {
const QString kInstaller = QStringLiteral("Installer");

// One row per text field: the INI key, a pointer to the InstallerIdentity member and the most
// characters kept. Installer and StoreInstaller walk the same table, so they use the same keys and
// caps.
struct InstallerKey {
    const char* key;
    QString InstallerIdentity::*text;
    int length;
};
constexpr InstallerKey kInstallerKeys[] = {
    {"Company", &InstallerIdentity::company, InstallerIdentity::CompanyLength},
    {"Contact", &InstallerIdentity::contact, InstallerIdentity::ContactLength},
    {"Address", &InstallerIdentity::address, InstallerIdentity::AddressLength},
    {"ZIP", &InstallerIdentity::zip, InstallerIdentity::ZipLength},
    {"Place", &InstallerIdentity::place, InstallerIdentity::PlaceLength},
    {"Country", &InstallerIdentity::country, InstallerIdentity::CountryLength},
    {"Telephone", &InstallerIdentity::telephone, InstallerIdentity::TelephoneLength},
};
} // namespace

InstallerIdentity ClientSettings::Installer() const {
    IniFile ini(path_);
    InstallerIdentity identity;
    // A hand-edited file may hold longer texts than the history has room for.
    for (const InstallerKey& k : kInstallerKeys)
        identity.*k.text = ini.ReadString(kInstaller, QString::fromLatin1(k.key)).left(k.length);
    // The number is taken only when the trimmed text parses as an unsigned integer no greater than
    // MaxNumber; otherwise the identity keeps its default number.
    bool ok = false;
    const qulonglong number =
        ini.ReadString(kInstaller, QStringLiteral("Number")).trimmed().toULongLong(&ok);
    if (ok && number <= InstallerIdentity::MaxNumber)
        identity.number = quint32(number);
    return identity;
}

// Texts and the number are capped on the way out as well, so an identity stored here reads back
// unchanged by the caps in Installer.
void ClientSettings::StoreInstaller(const InstallerIdentity& identity) const {
    IniFile ini(path_);
    for (const InstallerKey& k : kInstallerKeys)
        ini.WriteString(kInstaller, QString::fromLatin1(k.key), (identity.*k.text).left(k.length));
    ini.WriteString(kInstaller, QStringLiteral("Number"),
                    QString::number(qMin(identity.number, InstallerIdentity::MaxNumber)));
    Save(ini);
}

} // namespace lmt::client
