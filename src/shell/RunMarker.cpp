// The run marker "xcheck.ch": state byte 'A' (running) or 'B' (ended cleanly), then the
// playlist position as a length byte and decimal digits; never truncated.
#include "shell/RunMarker.h"

#include "common/Translate.h"

#include "common/FileFault.h"
#include "common/FileIo.h"
#include "platform/Platform.h"
#include "settings/SettingsFile.h"
#include "shell/MessageBox.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace vunt {

MarkerHold RunMarkerHold = MarkerHold::Sole;

namespace {

constexpr char kRunning = 'A';
constexpr char kCleanExit = 'B';
constexpr std::size_t kMarkerReadBytes = 2 + 255; // state, length byte, at most 255 digits

std::string MarkerPath(const std::string& folder) {
    return folder + "/xcheck.ch";
}

// The digits after the length byte; those the file does not hold count as absent.
std::uint16_t MarkerPosition(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 2) return 0;
    const std::size_t length = bytes[1];
    const std::size_t held = bytes.size() - 2 < length ? bytes.size() - 2 : length;
    const auto* digits = reinterpret_cast<const char*>(bytes.data() + 2);
    return static_cast<std::uint16_t>(AtoiValue(std::string_view(digits, held)));
}

// Writes bytes at offset 0 of an existing file, leaving whatever follows them. One that is gone
// is left gone; one in place that cannot be written is reported (the run goes on, and ends with
// exit code 1).
bool WriteAtStart(const std::string& path, std::string_view bytes, char mark) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (!WriteFileStart(path, std::span<const std::uint8_t>(data, bytes.size()))) {
        std::error_code ec;
        if (std::filesystem::symlink_status(path, ec).type() !=
            std::filesystem::file_type::not_found)
            ReportUnkeptFile("the run marker", path);
        return false;
    }
    Host().Trace("marker", std::string(1, mark));
    return true;
}

// The bytes of the plain-file marker at path, with the warning when they hold the running mark.
std::vector<std::uint8_t> WarnedMarkerBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    ReadFilePrefix(path, kMarkerReadBytes, bytes);
    if (!bytes.empty() && bytes[0] == kRunning) {
        ShowMessageBox(N_("ShutDownFailer CheckYourSystem"), N_("Error!!"));
    }
    return bytes;
}

void WriteCleanExitBytes(const std::string& folder, std::uint16_t playlistPosition) {
    const std::string digits = std::to_string(playlistPosition);
    std::string bytes(1, kCleanExit);
    bytes += static_cast<char>(digits.size());
    bytes += digits;
    WriteAtStart(MarkerPath(folder), bytes, kCleanExit);
}

// The last copy to end writes the clean-exit mark, unless a copy that marked its start is
// still counted: it ended without a clean end (killed, crashed), which the next start reports.
void LeaveCopies(const std::string& folder, std::uint16_t playlistPosition) {
    RunMarkerHold = MarkerHold::Apart;
    CopiesRecord record;
    if (!Host().EnterCopiesRecord(record)) return;
    if (record.unended > 0) --record.unended;
    Host().Trace("copies", record.unended == 0 ? "last" : "left");
    if (record.unended == 0) WriteCleanExitBytes(folder, playlistPosition);
    Host().LeaveCopiesRecord(record, false);
}

} // namespace

std::uint16_t CheckStartMarker(const std::string& folder) {
    const std::string path = MarkerPath(folder);
    return IsPlainFile(path) ? MarkerPosition(WarnedMarkerBytes(path)) : 0;
}

void MarkSaverRunning(const std::string& folder) {
    const std::string path = MarkerPath(folder);
    // Only a plain file is the marker: anything else in its place (a symlink to another file of
    // the user's, say) is replaced by a new marker, written whole under another name first.
    if (IsPlainFile(path)) {
        WriteAtStart(path, std::string_view(&kRunning, 1), kRunning);
        return;
    }
    const auto running = static_cast<std::uint8_t>(kRunning);
    if (WriteNewFile(path, std::span<const std::uint8_t>(&running, 1))) {
        Host().Trace("marker", std::string(1, kRunning));
    } else {
        ReportUnkeptFile("the run marker", path);
    }
}

std::uint16_t JoinCopiesMarker(const std::string& folder) {
    CopiesRecord record;
    if (!Host().EnterCopiesRecord(record)) {
        RunMarkerHold = MarkerHold::Apart;
        return 0;
    }
    // With no joined copy running, a count left over is that of copies that never ended cleanly.
    if (!record.othersRunning) record.unended = 0;
    const bool first = record.unended == 0;
    Host().Trace("copies", first ? "first" : "joined");
    std::uint16_t position = 0;
    if (first) {
        position = CheckStartMarker(folder);
        MarkSaverRunning(folder);
    } else {
        std::vector<std::uint8_t> bytes;
        if (IsPlainFile(MarkerPath(folder)))
            ReadFilePrefix(MarkerPath(folder), kMarkerReadBytes, bytes);
        position = MarkerPosition(bytes);
    }
    ++record.unended;
    Host().LeaveCopiesRecord(record, true);
    RunMarkerHold = MarkerHold::Copy;
    return position;
}

void WriteCleanExitMarker(const std::string& folder, std::uint16_t playlistPosition) {
    if (RunMarkerHold == MarkerHold::Sole) WriteCleanExitBytes(folder, playlistPosition);
    if (RunMarkerHold == MarkerHold::Copy) LeaveCopies(folder, playlistPosition);
}

void ResetRunMarker() {
    RunMarkerHold = MarkerHold::Sole;
}

void CheckRunMarker(const std::string& folder) {
    const std::string path = MarkerPath(folder);
    std::error_code ec;
    if (IsPlainFile(path)) {
        WarnedMarkerBytes(path);
    } else if (std::filesystem::symlink_status(path, ec).type() ==
               std::filesystem::file_type::not_found) {
        WriteNewFile(path, {});
    }
}

void DeleteRunMarker(const std::string& folder) {
    std::error_code ec;
    std::filesystem::remove(MarkerPath(folder), ec);
}

} // namespace vunt
