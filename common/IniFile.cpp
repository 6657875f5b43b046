#include "IniFile.h"

#include <QFile>
#include <QSaveFile>

// Ini files are byte strings here; text decoding is ours (UTF-8).
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <list>

namespace lmt {

namespace {
// Ini files are small; anything bigger is not one of ours and is not read.
constexpr qint64 MaxIniBytes = 4 * 1024 * 1024;

std::string Bytes(const QString& s) {
    return s.toUtf8().toStdString();
}
} // namespace

struct IniFile::Impl {
    CSimpleIniCaseA ini{/*isUtf8*/ false, /*multiKey*/ false, /*multiLine*/ false};
};

IniFile::IniFile(QString path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
    Load();
}

IniFile::~IniFile() = default;

bool IniFile::Load() {
    impl_->ini.Reset();
    impl_->ini.SetSpaces(false);
    loadError_.clear();
    QFile file(path_);
    if (!file.exists())
        return false;
    auto fail = [this](const QString& why) {
        loadError_ = why;
        impl_->ini.Reset();
        impl_->ini.SetSpaces(false);
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    return LoadBytes(file.read(MaxIniBytes + 1));
}

bool IniFile::LoadBytes(const QByteArray& data) {
    impl_->ini.Reset();
    impl_->ini.SetSpaces(false);
    loadError_.clear();
    auto fail = [this](const QString& why) {
        loadError_ = why;
        impl_->ini.Reset();
        impl_->ini.SetSpaces(false);
        return false;
    };
    if (data.size() > MaxIniBytes)
        return fail(QStringLiteral("larger than %1 bytes").arg(MaxIniBytes));
    // Text only: the parser would stop at a zero byte and a save would cut
    // the file there.
    if (data.contains('\0'))
        return fail(QStringLiteral("not a text file"));
    // A section line is "[name]", maybe with a comment after it. The parser
    // would look for a missing "]" on the lines below and take them into the
    // name, and reads odd names its own way: a save would then change the
    // file's meaning.
    // The parser also ends a line at a lone CR, so each piece between CRs is
    // a line of its own here too (a name checked across it would be read
    // differently and saved as a file that no longer loads).
    int number = 0;
    for (const QByteArray& line : data.split('\n')) {
        ++number;
        for (const QByteArray& piece : line.split('\r')) {
            const QByteArray t = piece.trimmed();
            if (!t.startsWith('['))
                continue;
            const qsizetype close = t.indexOf(']');
            if (close < 0)
                return fail(
                    QStringLiteral("line %1: a section name without its closing ]").arg(number));
            const QByteArray name = t.mid(1, close - 1);
            const QByteArray rest = t.mid(close + 1).trimmed();
            if (name.trimmed().isEmpty() || name.contains('[') || name.contains(';') ||
                name.contains('#') ||
                (!rest.isEmpty() && !rest.startsWith(';') && !rest.startsWith('#')))
                return fail(QStringLiteral("line %1: not a section name").arg(number));
        }
    }
    if (impl_->ini.LoadData(data.constData(), size_t(data.size())) < 0)
        return fail(QStringLiteral("not an ini file"));
    return true;
}

QByteArray IniFile::Text() const {
    std::string out;
    if (impl_->ini.Save(out) < 0)
        return {};
    // SimpleIni separates sections by two blank lines; one is the usual form.
    for (size_t at; (at = out.find("\n\n\n")) != std::string::npos;)
        out.erase(at, 1);
    return QByteArray(out.data(), qsizetype(out.size()));
}

QString IniFile::ReadProblem(const QString& path) {
    return IniFile(path).LoadError();
}

bool IniFile::Save(QString* error) const {
    if (!loadError_.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 could not be read (%2); it is left as it was")
                         .arg(path_, loadError_);
        return false;
    }
    std::string probe;
    if (impl_->ini.Save(probe) < 0) {
        if (error)
            *error = QStringLiteral("cannot format %1").arg(path_);
        return false;
    }
    const QByteArray out = Text();
    QSaveFile file(path_);
    // The programs' ini files hold the master word, service codes and
    // addresses: readable by their owner only, also when rewritten.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(out) != out.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool IniFile::HasKey(const QString& section, const QString& key) const {
    return impl_->ini.GetValue(Bytes(section).c_str(), Bytes(key).c_str(), nullptr) != nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const char* v = impl_->ini.GetValue(Bytes(section).c_str(), Bytes(key).c_str(), nullptr);
    return v ? QString::fromUtf8(v) : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    bool ok = false;
    const int v = ReadString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def,
                       const QString& trueWord, const QString& falseWord) const {
    const QString v = ReadString(section, key);
    if (v == trueWord)
        return true;
    if (v == falseWord)
        return false;
    return def;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // Values are one line: a line break would split the key.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    impl_->ini.SetValue(Bytes(section).c_str(), Bytes(key).c_str(), Bytes(clean).c_str());
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value,
                        const QString& trueWord, const QString& falseWord) {
    WriteString(section, key, value ? trueWord : falseWord);
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    impl_->ini.Delete(Bytes(section).c_str(), Bytes(key).c_str());
}

void IniFile::EraseSection(const QString& section) {
    impl_->ini.Delete(Bytes(section).c_str(), nullptr);
}

QStringList IniFile::Sections() const {
    CSimpleIniCaseA::TNamesDepend names;
    impl_->ini.GetAllSections(names);
    names.sort(CSimpleIniCaseA::Entry::LoadOrder());
    QStringList out;
    for (const auto& n : names)
        out << QString::fromUtf8(n.pItem);
    return out;
}

QStringList IniFile::Keys(const QString& section) const {
    CSimpleIniCaseA::TNamesDepend names;
    impl_->ini.GetAllKeys(Bytes(section).c_str(), names);
    names.sort(CSimpleIniCaseA::Entry::LoadOrder());
    QStringList out;
    for (const auto& n : names)
        out << QString::fromUtf8(n.pItem);
    return out;
}

} // namespace lmt
