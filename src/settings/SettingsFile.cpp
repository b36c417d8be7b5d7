// The three field encodings of the settings file: text, number (atoi reading) and raw byte.
#include "settings/SettingsFile.h"

#include "settings/SettingsFields.h"

namespace vunt {
namespace {

// The field the next read takes.
const SettingsField* TakeField(SettingsStream& stream) {
    // The number advances even when the bytes have run out, so each later read still finds the
    // default of its own field.
    return FindSettingsField(stream.nextField++);
}

// A field cut short ends the file: every later field reads as its default too.
void MarkExhausted(SettingsStream& stream) {
    stream.pos = stream.bytes.size();
}

bool IsAtoiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A null field, as for a read after field 52, gives an empty string.
std::string DefaultText(const SettingsField* field) {
    return field != nullptr ? field->defaultText : "";
}

} // namespace

std::string ReadTextField(SettingsStream& stream) {
    const SettingsField* field = TakeField(stream);
    const std::size_t size = stream.bytes.size();
    if (stream.pos < size) {
        const std::size_t length = stream.bytes[stream.pos];
        // Since pos < size, the subtraction cannot wrap. With 5 bytes, pos 2 and a length byte of
        // 3, only 2 bytes remain, so the field counts as cut short and its default is returned. A
        // length of 0 is a complete field and gives an empty string, not the default.
        if (size - stream.pos - 1 >= length) {
            const auto first = stream.bytes.begin() + static_cast<std::ptrdiff_t>(stream.pos + 1);
            stream.pos += 1 + length;
            return std::string(first, first + static_cast<std::ptrdiff_t>(length));
        }
    }
    MarkExhausted(stream);
    return DefaultText(field);
}

std::int32_t ReadNumberField(SettingsStream& stream) {
    return AtoiValue(ReadTextField(stream));
}

std::uint8_t ReadByteField(SettingsStream& stream) {
    const SettingsField* field = TakeField(stream);
    if (stream.pos < stream.bytes.size()) return stream.bytes[stream.pos++];
    MarkExhausted(stream);
    return field != nullptr ? field->defaultByte : 0;
}

std::int32_t AtoiValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsAtoiSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Unsigned arithmetic makes overflow wrap instead of being undefined: "4294967295" ends as -1
    // after the final cast.
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    }
    // Negating as unsigned also covers "-2147483648", whose positive value does not fit in a
    // signed 32-bit integer.
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

void WriteTextField(std::vector<std::uint8_t>& out, std::string_view text) {
    // The cut keeps the size within the single length byte; 256 would be stored as 0 and shift
    // every field after it.
    const std::string_view kept = text.substr(0, 255);
    out.push_back(static_cast<std::uint8_t>(kept.size()));
    out.insert(out.end(), kept.begin(), kept.end());
}

void WriteNumberField(std::vector<std::uint8_t>& out, std::uint32_t value) {
    WriteTextField(out, std::to_string(value));
}

void WriteByteField(std::vector<std::uint8_t>& out, std::uint8_t value) {
    out.push_back(value);
}

void SeekSettingsStart(SettingsStream& stream) {
    stream.pos = 0;
    stream.nextField = 1;
}

} // namespace vunt
