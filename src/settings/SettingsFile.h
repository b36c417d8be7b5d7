// The settings file read front to back, field by field, through one open stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vunt {

// The settings file's bytes and the read position. Fields are numbered 1 to 52 in file order; a
// field that the file does not hold in full reads as the default record's value of that field,
// and so does every field after it.
struct SettingsStream {
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    int nextField = 1; // number of the field the next read takes
    bool open = false;
};

// A text field: a length byte L (0-255), then exactly L bytes (embedded NULs included).
std::string ReadTextField(SettingsStream& stream);
// A number field: a text field converted as atoi converts it.
std::int32_t ReadNumberField(SettingsStream& stream);
// A byte field: one raw byte.
std::uint8_t ReadByteField(SettingsStream& stream);
// Moves the stream back to field 1.
void SeekSettingsStart(SettingsStream& stream);

// The atoi reading of text: leading white space, one optional sign, then decimal digits up to
// the first other character; no digits give 0. Values beyond 32 bits wrap modulo 2^32.
std::int32_t AtoiValue(std::string_view text);

// Appends a field to a record being built: text (at most its first 255 bytes), a number as the
// base-10 digits of a non-negative value, or a raw byte.
void WriteTextField(std::vector<std::uint8_t>& out, std::string_view text);
void WriteNumberField(std::vector<std::uint8_t>& out, std::uint32_t value);
void WriteByteField(std::vector<std::uint8_t>& out, std::uint8_t value);

} // namespace vunt
