// The 52 settings fields as one table (name, encoding, default, where the value lives), the
// record of every value the file holds, and the reading and writing of whole records.
#pragma once

#include "settings/SettingsFile.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vunt {

enum class FieldEncoding : std::uint8_t { Text, Number, Byte };

// Every value of the settings file, named by the setup dialog's labels. Numbers hold their atoi
// reading; bytes hold the raw byte (probabilities are signed 8-bit n, flags 1 or 0 as written).
// Built with DefaultSettings() it holds the default record's values.
struct Settings {
    std::string SusiePlugIn, VuntPicture, Password;
    std::int32_t PassTime = 0, BasicColorR = 0, BasicColorG = 0, BasicColorB = 0;
    std::uint8_t OpeningCut = 0, Resume = 0;
    std::string BackPicture, FontPicture, PolygonFile, TEXT, TouchSound, BackMusic;
    std::uint8_t Auto_Word = 0, Polygon3D = 0, PlaySound = 0, PlayBackMusic = 0; // "3D Polygon"
    std::int32_t SpinSpeedXY = 0, SpinSpeedYZ = 0, SpinSpeedZX = 0, TypeSpeed = 0;
    std::uint8_t SpreadA1 = 0, SpreadA2 = 0, SpreadA3 = 0, SpreadA4 = 0, ROGO1 = 0, ROGO2 = 0,
                 Partition = 0, Partition2 = 0, TPartition = 0, TPartition2 = 0, SubWindow = 0,
                 expansion = 0, expansion2 = 0, GURUGURU = 0, WindowRotation = 0, MOTYAP = 0;
    std::int32_t toBlankScrTime = 0;
    std::uint8_t DateView = 0;
    std::string UseAutoBmpChange;
    std::int32_t ChangdTime = 0;
    std::uint8_t MissType = 0;
    std::uint8_t ScrollChange = 0, ScrollChange2 = 0, SlashChange = 0, LusterChange = 0,
                 DORODOROChange = 0, BlockChange = 0, TBlockChange = 0, ExpChange = 0;

    bool operator==(const Settings&) const = default;
};

// One field of the file. Exactly one of the three member pointers is set, the one of its
// encoding. defaultText is the default of a text or number field (the number as its digits).
struct SettingsField {
    int number; // 1 to 52, the position in the file
    const char* name;
    FieldEncoding encoding;
    const char* defaultText;
    std::uint8_t defaultByte;
    std::string Settings::*text;
    std::int32_t Settings::*numberValue;
    std::uint8_t Settings::*byte;
};

inline constexpr int kSettingsFieldCount = 52;
inline constexpr int kChangeModeFirstField = 45; // ScrollChange .. ExpChange are fields 45 to 52

// The 52 fields in file order (entry i is field i + 1).
std::span<const SettingsField> SettingsFieldTable();
// Field number n (1 to 52); null for any other number.
const SettingsField* FindSettingsField(int number);
// The values of the default record.
Settings DefaultSettings();

// The eight change-mode flags (fields 45 to 52) of a record, in file order. (The sixteen
// probability bytes are the effect table's, effects/EffectTable.h.)
std::span<std::uint8_t Settings::*const> ChangeModeFields();

// Reads fields first to last (1 to 52) into out, each by its encoding. The stream is first
// brought to field first: fields before it are read and dropped, and a stream already past it
// starts again from field 1. Afterwards the stream stands at field last + 1.
void ReadSettingsFields(SettingsStream& stream, int first, int last, Settings& out);

// The bytes of a whole record: every field of the table by its encoding (numbers as the digits
// of their value taken as unsigned 32-bit, which atoi reads back to the same value).
std::vector<std::uint8_t> EncodeSettings(const Settings& settings);
// All 52 fields of a record's bytes (missing fields as the default record's).
Settings DecodeSettings(std::span<const std::uint8_t> bytes);

} // namespace vunt
