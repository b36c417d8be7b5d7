// The settings file as a whole: the default record, opening (or creating) the file, and the
// values read from it.
#pragma once

#include "settings/SettingsFile.h"

#include <cstdint>
#include <span>
#include <string>

namespace vunt {

// The built-in 113-byte default record (resources/text-124.bin).
std::span<const std::uint8_t> DefaultSettingsRecord();

// Opens folder/VuntScreenSaver.ini. A missing or empty file gets the message
// "PleaseSetteingFirst" and is written anew with the default record (mode 0600). The stream is
// positioned at the first field; false only when no record could be had at all.
bool OpenSettingsFile(const std::string& folder, SettingsStream& out);
// Moves the stream back to field 1.
void SeekSettingsStart(SettingsStream& stream);

} // namespace vunt
