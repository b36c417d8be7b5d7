// The settings field table: the one description of the file that the reader and writer follow.
#include "settings/SettingsFields.h"

#include "settings/SettingsFile.h"

namespace vunt {
namespace {

using S = Settings;
constexpr FieldEncoding kText = FieldEncoding::Text;
constexpr FieldEncoding kNumber = FieldEncoding::Number;
constexpr FieldEncoding kByte = FieldEncoding::Byte;

// Sets the text pointer and leaves the other two null; DefaultSettings tests those pointers to
// find where a default belongs.
constexpr SettingsField Text(int n, const char* name, const char* def, std::string S::*m) {
    return {n, name, kText, def, 0, m, nullptr, nullptr};
}
// The default stays text because a number is stored as a text field: a missing field 6 yields
// "200", which AtoiValue turns into 200.
constexpr SettingsField Number(int n, const char* name, const char* def, std::int32_t S::*m) {
    return {n, name, kNumber, def, 0, nullptr, m, nullptr};
}
// defaultText is empty rather than null, so a string can still be built from it.
constexpr SettingsField Byte(int n, const char* name, std::uint8_t def, std::uint8_t S::*m) {
    return {n, name, kByte, "", def, nullptr, nullptr, m};
}

// Row order is the file format. FindSettingsField takes row number - 1 without checking the number
// stored there, and EncodeSettings writes the rows as they stand, so moving a row changes the
// layout of the file. With fewer than 52 rows, the remaining ones would be zeroed, with null
// pointers.
const SettingsField kFields[kSettingsFieldCount] = {
    Text(1, "SusiePlugIn", "", &S::SusiePlugIn),
    Text(2, "VuntPicture", "default", &S::VuntPicture),
    Text(3, "Password", "", &S::Password),
    Number(4, "PassTime", "0", &S::PassTime),
    Number(5, "BasicColor R", "0", &S::BasicColorR),
    Number(6, "BasicColor G", "200", &S::BasicColorG),
    Number(7, "BasicColor B", "0", &S::BasicColorB),
    Byte(8, "OpeningCut", 0, &S::OpeningCut),
    Byte(9, "Resume", 1, &S::Resume),
    Text(10, "BackPicture", "default", &S::BackPicture),
    Text(11, "FontPicture", "default", &S::FontPicture),
    Text(12, "PolygonFile", "default", &S::PolygonFile),
    Text(13, "TEXT", "default", &S::TEXT),
    Text(14, "TouchSound", "default", &S::TouchSound),
    Text(15, "BackMusic", "default", &S::BackMusic),
    Byte(16, "Auto_Word", 1, &S::Auto_Word),
    Byte(17, "3D Polygon", 1, &S::Polygon3D),
    Byte(18, "PlaySound", 1, &S::PlaySound),
    Byte(19, "PlayBackMusic", 1, &S::PlayBackMusic),
    Number(20, "SpinSpeed XY", "3", &S::SpinSpeedXY),
    Number(21, "SpinSpeed YZ", "2", &S::SpinSpeedYZ),
    Number(22, "SpinSpeed ZX", "1", &S::SpinSpeedZX),
    Number(23, "TypeSpeed", "7", &S::TypeSpeed),
    Byte(24, "SpreadA1", 11, &S::SpreadA1),
    Byte(25, "SpreadA2", 12, &S::SpreadA2),
    Byte(26, "SpreadA3", 12, &S::SpreadA3),
    Byte(27, "SpreadA4", 12, &S::SpreadA4),
    Byte(28, "ROGO1", 13, &S::ROGO1),
    Byte(29, "ROGO2", 14, &S::ROGO2),
    Byte(30, "Partition", 12, &S::Partition),
    Byte(31, "Partition2", 13, &S::Partition2),
    Byte(32, "TPartition", 13, &S::TPartition),
    Byte(33, "TPartition2", 14, &S::TPartition2),
    Byte(34, "SubWindow", 12, &S::SubWindow),
    Byte(35, "expansion", 13, &S::expansion),
    Byte(36, "expansion2", 13, &S::expansion2),
    Byte(37, "GURUGURU", 13, &S::GURUGURU),
    Byte(38, "WindowRotation", 13, &S::WindowRotation),
    Byte(39, "MOTYAP", 13, &S::MOTYAP),
    Number(40, "toBlankScrTime", "0", &S::toBlankScrTime),
    Byte(41, "DateView", 1, &S::DateView),
    Text(42, "UseAutoBmpChange", "", &S::UseAutoBmpChange),
    Number(43, "ChangdTime", "1", &S::ChangdTime),
    Byte(44, "MissType", 1, &S::MissType),
    Byte(45, "ScrollChange", 1, &S::ScrollChange),
    Byte(46, "ScrollChange2", 1, &S::ScrollChange2),
    Byte(47, "SlashChange", 1, &S::SlashChange),
    Byte(48, "LusterChange", 1, &S::LusterChange),
    Byte(49, "DORODOROChange", 1, &S::DORODOROChange),
    Byte(50, "BlockChange", 1, &S::BlockChange),
    Byte(51, "TBlockChange", 1, &S::TBlockChange),
    Byte(52, "ExpChange", 1, &S::ExpChange),
};

// Kept in step with the table by hand: entry i must be field kChangeModeFirstField + i, so entry 2
// is SlashChange, field 47.
constexpr std::uint8_t S::*kChangeModes[] = {
    &S::ScrollChange,   &S::ScrollChange2, &S::SlashChange,  &S::LusterChange,
    &S::DORODOROChange, &S::BlockChange,   &S::TBlockChange, &S::ExpChange,
};

// The stream counts its own fields, so field has to be the one stream.nextField names. Otherwise
// the value lands in one member while a missing field takes the default of another.
void ReadField(SettingsStream& stream, const SettingsField& field, Settings& out) {
    switch (field.encoding) {
    case FieldEncoding::Text:
        out.*field.text = ReadTextField(stream);
        break;
    case FieldEncoding::Number:
        out.*field.numberValue = ReadNumberField(stream);
        break;
    case FieldEncoding::Byte:
        out.*field.byte = ReadByteField(stream);
        break;
    }
}

void WriteField(std::vector<std::uint8_t>& out, const SettingsField& field, const Settings& s) {
    switch (field.encoding) {
    case FieldEncoding::Text:
        WriteTextField(out, s.*field.text);
        break;
    case FieldEncoding::Number:
        // A negative value goes out as its unsigned digits: -1 is written as "4294967295", and
        // AtoiValue wraps that back to -1.
        WriteNumberField(out, static_cast<std::uint32_t>(s.*field.numberValue));
        break;
    case FieldEncoding::Byte:
        WriteByteField(out, s.*field.byte);
        break;
    }
}

} // namespace

std::span<const SettingsField> SettingsFieldTable() {
    return kFields;
}

const SettingsField* FindSettingsField(int number) {
    // The stream reader relies on this null: after field 52 its nextField is 53, and the lookup
    // then has to fail instead of running off the table.
    if (number < 1 || number > kSettingsFieldCount) return nullptr;
    return &kFields[number - 1];
}

Settings DefaultSettings() {
    Settings s;
    for (const SettingsField& f : kFields) {
        // One pointer is set in each row, so one of these three lines applies to it. Numbers pass
        // through AtoiValue, the same conversion a file read uses, so both give the same defaults.
        if (f.text) s.*f.text = f.defaultText;
        if (f.numberValue) s.*f.numberValue = AtoiValue(f.defaultText);
        if (f.byte) s.*f.byte = f.defaultByte;
    }
    return s;
}

std::span<std::uint8_t Settings::*const> ChangeModeFields() {
    return kChangeModes;
}

void ReadSettingsFields(SettingsStream& stream, int first, int last, Settings& out) {
    // The range is clamped, so 0 to 60 reads fields 1 to 52. A range that is empty after that
    // returns before the stream has moved.
    if (first < 1) first = 1;
    if (last > kSettingsFieldCount) last = kSettingsFieldCount;
    if (first > last) return;
    // Text fields vary in length, so there is no stepping back: with nextField at 46 and first at
    // 45, reading restarts at field 1. A nextField below 1 must be reset too, since its lookup
    // would give null and is dereferenced below.
    if (stream.nextField > first || stream.nextField < 1) SeekSettingsStart(stream);
    // Skipped fields still have to be parsed to learn where the next one begins; this record takes
    // their values so that out keeps its own.
    Settings dropped;
    while (stream.nextField < first)
        ReadField(stream, *FindSettingsField(stream.nextField), dropped);
    for (int n = first; n <= last; ++n) ReadField(stream, *FindSettingsField(n), out);
}

std::vector<std::uint8_t> EncodeSettings(const Settings& settings) {
    std::vector<std::uint8_t> out;
    for (const SettingsField& field : SettingsFieldTable()) WriteField(out, field, settings);
    return out;
}

Settings DecodeSettings(std::span<const std::uint8_t> bytes) {
    SettingsStream stream;
    stream.bytes.assign(bytes.begin(), bytes.end());
    // Starts with zeros, not defaults, but the full range below assigns every member. Empty bytes
    // therefore give the same record as DefaultSettings.
    Settings out;
    ReadSettingsFields(stream, 1, kSettingsFieldCount, out);
    return out;
}

} // namespace vunt
