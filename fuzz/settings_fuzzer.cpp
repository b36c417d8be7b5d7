// libFuzzer target for the settings reader: any bytes as a settings file, all 52 fields, read in
// the saver's two passes; what is read must encode and read back to the same values.
#include "settings/SettingsFields.h"
#include "settings/SettingsFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vunt::SettingsStream stream;
    stream.bytes.assign(data, data + size);
    stream.open = true;
    vunt::Settings settings;
    vunt::ReadSettingsFields(stream, 1, 8, settings);
    vunt::ReadSettingsFields(stream, 9, vunt::kSettingsFieldCount, settings);
    if (stream.pos > size || stream.nextField != vunt::kSettingsFieldCount + 1) __builtin_trap();
    if (vunt::DecodeSettings(vunt::EncodeSettings(settings)) != settings) __builtin_trap();
    return 0;
}
