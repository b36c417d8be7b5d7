// The settings file on disk: reading it (or creating it with the default record) and writing it.
#include "settings/Settings.h"

#include "common/Translate.h"

#include "common/FileFault.h"
#include "common/FileIo.h"
#include "common/ProgramFolder.h"
#include "resources/BuiltIn.h"

#include <filesystem>
#include <system_error>

namespace vunt {
namespace {

// Keeps the settings record on disk and hands it to readers as an in-memory stream.
// ReadSettingsFile comes first; when it returns false, CreateDefaultSettings can follow and leaves
// the stream open on the built-in record. Both go through SettingsPath, and writes here end in
// WriteSettingsBytes, which holds the rules on links and file mode.
constexpr int kDefaultRecordId = 124;

} // namespace

std::string SettingsPath(const std::string& folder) {
    return JoinPath(folder, kSettingsFileName);
}

std::vector<std::uint8_t> ReadSettingsBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    ReadFilePrefix(path, kMaxSettingsBytes, bytes);
    return bytes;
}

std::span<const std::uint8_t> DefaultSettingsRecord() {
    return BuiltInResource("text", kDefaultRecordId);
}

bool ReadSettingsFile(const std::string& folder, SettingsStream& out) {
    out = SettingsStream{};
    out.bytes = ReadSettingsBytes(SettingsPath(folder));
    out.open = !out.bytes.empty();
    return out.open;
}

Notice MissingSettingsNotice() {
    return {N_("PleaseSetteingFirst"), NC_("caption", "PleaseSetteingFirst")};
}

void CreateDefaultSettings(const std::string& folder, SettingsStream& out) {
    const std::span<const std::uint8_t> record = DefaultSettingsRecord();
    // The run goes on with the defaults it holds, and ends with exit code 1.
    if (!WriteSettingsBytes(SettingsPath(folder), record))
        ReportUnkeptFile("the settings", SettingsPath(folder));
    out = SettingsStream{};
    out.bytes.assign(record.begin(), record.end());
    out.open = true;
}

void CloseSettingsFile(SettingsStream& stream) {
    stream = SettingsStream{};
}

bool WriteSettingsBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    namespace fs = std::filesystem;
    // With the error_code overloads a failed status or mode change does not throw. A dangling link
    // does not count as not_found, because symlink_status looks at the link itself, so it goes on
    // to the plain-file test.
    std::error_code ec;
    // A new file is whole and 0600 from its first moment; a symlink is never written through.
    if (fs::symlink_status(path, ec).type() == fs::file_type::not_found)
        return WriteNewFile(path, bytes, true);
    if (!IsPlainFile(path)) return false;
    // The mode is tightened before the bytes go in, since the record can carry a password: 0644
    // becomes 0600 first.
    fs::permissions(path, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove,
                    ec);
    return WriteFileStart(path, bytes);
}

bool WriteSettingsFile(const std::string& folder, const Settings& settings) {
    return WriteSettingsBytes(SettingsPath(folder), EncodeSettings(settings));
}

} // namespace vunt
