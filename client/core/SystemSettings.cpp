/*
 * Maps each of the seven setting fields to its adjuster range, memory span and label through one
 * table indexed by the enum's value. It formats values for display and moves the settings block
 * between the limiter's bytes and SystemSettings. Reading fills the struct from two blocks.
 * Writing builds two data blocks, and the configuration marker goes as a separate one-byte write.
 */
#include <core/SystemSettings.h>

#include <core/ClientTexts.h>
#include <core/SettingsTexts.h>

#include <Conversions.h>

namespace lmt::client {

namespace {
namespace S = mem::settings;

struct FieldInfo {
    SettingRange range;
    const mem::Span* span;
    const LanguageEntry* label;
};

// Ranges as the adjusters step them; the level codes' ranges are -40.0 to
// +18.0 dB (microphone), -50.0 to +18.0 dB (output) and -50.0 to 0.0 dB.
const FieldInfo kSettingFields[SettingFieldCount] = {
    {{70, 120, 70}, &S::Threshold, &txt::settings::Threshold},
    {{92, 228, 112}, &S::OutputLevel, &txt::settings::OutputLevel},
    {{112, 228, 112}, &S::MicCorrection, &txt::settings::MicCorrection},
    {{92, 192, 112}, &S::MaxAttenuation, &txt::settings::MaxAttenuation},
    {{5, 180, 5}, &S::SanctionDuration, &txt::settings::SanctionDuration},
    {{2, 240, 20}, &S::TimeBeforeSanction, &txt::settings::TimeBeforeSanction},
    {{2, 60, 4}, &S::PowerUpMute, &txt::settings::PowerUpMute},
};

// The table is indexed by the enum's numeric value, so its rows must stay in SettingField's
// declaration order. A row out of place hands a field another field's range, span and label.
const FieldInfo& Info(SettingField f) {
    return kSettingFields[size_t(f)];
}
} // namespace

SettingRange RangeOf(SettingField field) {
    return Info(field).range;
}
const mem::Span& SpanOf(SettingField field) {
    return *Info(field).span;
}
const LanguageEntry& LabelOf(SettingField field) {
    return *Info(field).label;
}

// The integer and half parts are built separately. For example, 3 gives 3/2 = 1 with an odd
// remainder, so "1.5 s", and 240 gives "120.0 s".
QString HalfSecondsText(uint8_t halfSeconds) {
    return QStringLiteral("%1%2 s")
        .arg(halfSeconds / 2)
        .arg(halfSeconds % 2 ? QStringLiteral(".5") : QStringLiteral(".0"));
}

// Each enumerator returns inside the switch, so the empty string after it is reached only for a
// value outside the enum.
QString SettingValueText(SettingField field, uint8_t value) {
    switch (field) {
    case SettingField::Threshold:
        return QString::number(value) + QStringLiteral(" dBA");
    case SettingField::OutputLevel:
    case SettingField::MicCorrection:
    case SettingField::MaxAttenuation:
        return ConvertLMTLevelToString(value) + QStringLiteral(" dB");
    case SettingField::SanctionDuration:
        return QString::number(value) + QStringLiteral(" s");
    case SettingField::TimeBeforeSanction:
    case SettingField::PowerUpMute:
        return HalfSecondsText(value);
    }
    return {};
}

QString ConfigValidText(uint8_t marker, int language) {
    return txt::Text(marker == S::ConfigValid ? txt::Yes : txt::No, language);
}

// Bytes past the end of a short answer read as 0, so a truncated block sets those fields to zero
// instead of leaving earlier values. Index 3 holds the marker.
void SystemSettings::TakeFirstBlock(const QByteArray& bytes) {
    auto at = [&](int i) { return i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(0); };
    (*this)[SettingField::Threshold] = at(0);
    (*this)[SettingField::MicCorrection] = at(1);
    configMarker = at(3);
    (*this)[SettingField::OutputLevel] = at(4);
    (*this)[SettingField::MaxAttenuation] = at(5);
}

// The same zero rule for short answers applies here. Indexes 0 to 2 map onto the three timing
// fields.
void SystemSettings::TakeSecondBlock(const QByteArray& bytes) {
    auto at = [&](int i) { return i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(0); };
    (*this)[SettingField::SanctionDuration] = at(0);
    (*this)[SettingField::TimeBeforeSanction] = at(1);
    (*this)[SettingField::PowerUpMute] = at(2);
}

// The second write covers six consecutive bytes, so whatever `reserved` carries lands at address 6
// along with the data. The marker's address is in neither write.
std::vector<MemoryBlock> SettingsWrites(const SystemSettings& s, uint8_t reserved) {
    using F = SettingField;
    const char first[] = {char(s[F::Threshold]), char(s[F::MicCorrection])};
    const char second[] = {
        char(s[F::OutputLevel]),      char(s[F::MaxAttenuation]),     char(reserved),
        char(s[F::SanctionDuration]), char(s[F::TimeBeforeSanction]), char(s[F::PowerUpMute])};
    return {{mem::Area::External, S::Threshold.address, QByteArray(first, 2)},
            {mem::Area::External, S::OutputLevel.address, QByteArray(second, 6)}};
}

// A single byte at the marker's address, kept apart from SettingsWrites so the caller can place it
// around the data writes.
MemoryBlock ConfigMarkerWrite(uint8_t marker) {
    return {mem::Area::External, S::ConfigMarker.address, QByteArray(1, char(marker))};
}

} // namespace lmt::client
