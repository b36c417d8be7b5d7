// The settings file read front to back, field by field, through one open stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vunt {

// The settings file's bytes and the read position. Fields are numbered 1 to 52 in file order; a
// field that the file does not hold in full reads as the default record's value of that field.
struct SettingsStream {
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    int nextField = 1; // number of the field the next read takes
    bool open = false;
};

// A text field: a length byte L (0-255), then exactly L bytes.
std::string ReadTextField(SettingsStream& stream);
// A number field: a text field converted as atoi converts it.
std::int32_t ReadNumberField(SettingsStream& stream);
// A byte field: one raw byte.
std::uint8_t ReadByteField(SettingsStream& stream);

} // namespace vunt
