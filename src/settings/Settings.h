// The settings file on disk: the default record, opening (or creating) the file, writing a
// record back.
#pragma once

#include "common/Notice.h"
#include "settings/SettingsFields.h"
#include "settings/SettingsFile.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vunt {

// The settings file's name in the program folder.
inline constexpr const char* kSettingsFileName = "VuntScreenSaver.ini";
// No record can use more bytes than this: 52 fields of at most 256 bytes each.
inline constexpr std::size_t kMaxSettingsBytes = 52 * 256;

// folder/VuntScreenSaver.ini.
std::string SettingsPath(const std::string& folder);
// At most kMaxSettingsBytes of the file at path; empty when it is missing or cannot be read.
std::vector<std::uint8_t> ReadSettingsBytes(const std::string& path);

// The built-in 113-byte default record (resources/text-124.bin).
std::span<const std::uint8_t> DefaultSettingsRecord();

// Reads folder/VuntScreenSaver.ini into out (its first kMaxSettingsBytes bytes are all any
// reader can use), positioned at field 1; false, and out empty, when it is missing or empty.
bool ReadSettingsFile(const std::string& folder, SettingsStream& out);
// What a missing or empty settings file tells the user before the default record replaces it.
Notice MissingSettingsNotice();
// Writes the default record as folder/VuntScreenSaver.ini (mode 0600) and opens out on it, from
// memory when it cannot be written; positioned at field 1.
void CreateDefaultSettings(const std::string& folder, SettingsStream& out);
// Ends reading: the stream holds nothing afterwards.
void CloseSettingsFile(SettingsStream& stream);

// Writes bytes at the start of path without shortening a longer file, the file created when
// missing and given mode 0600 (owner read and write only). False when it cannot be written.
bool WriteSettingsBytes(const std::string& path, std::span<const std::uint8_t> bytes);
// Writes the record into folder/VuntScreenSaver.ini as WriteSettingsBytes does.
bool WriteSettingsFile(const std::string& folder, const Settings& settings);

} // namespace vunt
