// Headless runs: the options, the script, the desktop picture and the trace file, then saver
// mode with the headless backend.
#include "backends/headless/HeadlessMain.h"

#include "backends/headless/HeadlessPlatform.h"
#include "backends/headless/Png.h"
#include "backends/headless/System.h"
#include "common/Hosting.h"
#include "effects/EffectChoice.h"
#include "pictures/BmpReader.h"
#include "shell/Entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace vunt {

namespace {

bool ParseUnsigned(const char* text, std::uint32_t& out) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*end != '\0' || v > 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

// The desktop picture: a PNG is read scaled down to this side at most, a BMP must hold no more
// pixels than a picture of that side; the script is a small text.
constexpr int kMaxDesktopSide = 4096;
constexpr std::size_t kMaxDesktopFileBytes = std::size_t{256} << 20;
constexpr std::size_t kMaxScriptBytes = std::size_t{1} << 20;

// The whole file, or why not: error is one line.
bool ReadInputFile(const std::string& what, const std::string& path, std::size_t maxBytes,
                   std::string& out, std::string& error) {
    switch (ReadRegularFile(path, maxBytes, out)) {
    case FileRead::Ok:
        return true;
    case FileRead::NotRegular:
        error = "cannot read the " + what + " " + path + ": not a file";
        break;
    case FileRead::TooLarge:
        error = "the " + what + " " + path + " is larger than " + std::to_string(maxBytes >> 10) +
                " KB";
        break;
    case FileRead::Failed:
        error = "cannot read the " + what + " " + path;
        break;
    }
    return false;
}

// Width and height from a BMP file's header (either kind), 0 when it has none.
std::int64_t BmpPixels(const std::string& bytes) {
    if (bytes.size() < 26) return 0;
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    auto le = [b](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
        return v;
    };
    if (le(14, 4) == 12) return std::int64_t{le(18, 2)} * le(20, 2);
    const std::int64_t w = static_cast<std::int32_t>(le(18, 4));
    const std::int64_t h = static_cast<std::int32_t>(le(22, 4));
    return (w < 0 ? -w : w) * (h < 0 ? -h : h);
}

// A PNG or BMP picture as RGB; false with error when it cannot be had.
bool LoadDesktopPicture(const std::string& path, DesktopImage& out, std::string& error) {
    std::string bytes;
    if (!ReadInputFile("desktop picture", path, kMaxDesktopFileBytes, bytes, error)) return false;
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    if (ReadPng(path, width, height, rgb, kMaxDesktopSide)) {
        out = {width, height, std::move(rgb)};
        return true;
    }
    error = "cannot read the desktop picture " + path;
    if (BmpPixels(bytes) > std::int64_t{kMaxDesktopSide} * kMaxDesktopSide) {
        error += ": larger than " + std::to_string(kMaxDesktopSide) + " x " +
                 std::to_string(kMaxDesktopSide) + " pixels";
        return false;
    }
    RgbPicture picture;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (!DecodeBmp(std::span<const std::uint8_t>(data, bytes.size()), picture)) return false;
    out = {picture.width, picture.height, std::move(picture.rgb)};
    return true;
}

int Fail(const std::string& error) {
    std::fprintf(stderr, "vunt-screensaver: %s\n", error.c_str());
    return 2;
}

// Everything a run needs besides the options; false with error when something cannot be had.
bool PrepareRun(HeadlessOptions& options, std::vector<ScriptEvent>& script, DesktopImage& desktop,
                std::string& error) {
    std::string text;
    if (!options.input.empty()) {
        if (!ReadInputFile("input file", options.input, kMaxScriptBytes, text, error)) return false;
        if (!ParseScript(text, script, error)) {
            error = options.input + ": " + error;
            return false;
        }
    }
    if (!options.desktop.empty() && !LoadDesktopPicture(options.desktop, desktop, error))
        return false;
    options.home = options.home.empty() ? DefaultProgramFolder(error)
                                        : PrepareProgramFolder(options.home, error);
    if (options.home.empty()) return false;
    std::error_code ec;
    if (!options.dumpFolder.empty() &&
        !std::filesystem::create_directories(options.dumpFolder, ec) &&
        !std::filesystem::is_directory(options.dumpFolder, ec)) {
        error = "cannot make the dump folder " + options.dumpFolder;
        return false;
    }
    return true;
}

std::FILE* OpenTrace(const std::string& path) {
    if (path.empty()) return nullptr;
    if (path == "-") return stdout;
    // Binary: the lines end in LF on every system.
    return std::fopen(path.c_str(), "wb");
}

} // namespace

bool ParseFrameList(const std::string& text, HeadlessOptions& out) {
    if (text == "all") {
        out.dumpAll = true;
        return true;
    }
    std::stringstream items(text);
    std::string item;
    bool any = false;
    while (std::getline(items, item, ',')) {
        const std::size_t dash = item.find('-');
        FrameRange range;
        if (dash == std::string::npos) {
            if (!ParseUnsigned(item.c_str(), range.first)) return false;
            range.last = range.first;
        } else if (!ParseUnsigned(item.substr(0, dash).c_str(), range.first) ||
                   !ParseUnsigned(item.substr(dash + 1).c_str(), range.last) ||
                   range.last < range.first) {
            return false;
        }
        out.dumpFrames.push_back(range);
        any = true;
    }
    return any;
}

bool DumpsFrame(const HeadlessOptions& options, std::uint32_t frame) {
    if (options.dumpAll) return true;
    for (const FrameRange& range : options.dumpFrames) {
        if (frame >= range.first && frame <= range.last) return true;
    }
    return false;
}

namespace {

bool NonEmpty(const char* value, std::string& out) {
    out = value;
    return !out.empty();
}

bool PixelFormat(const char* value, bool& pixel555) {
    pixel555 = std::strcmp(value, "555") == 0;
    return pixel555 || std::strcmp(value, "565") == 0;
}

// Takes the value of one option; false for an unknown option (unknown set) or a bad value.
bool TakeOption(const std::string& option, const char* value, HeadlessOptions& out, bool& hasList,
                bool& unknown) {
    if (option == "--home") return NonEmpty(value, out.home);
    if (option == "--frames") return ParseUnsigned(value, out.frames);
    if (option == "--seed") return out.hasSeed = ParseUnsigned(value, out.seed);
    if (option == "--clock") return ParseUnsigned(value, out.clockMs);
    if (option == "--input") return NonEmpty(value, out.input);
    if (option == "--desktop") return NonEmpty(value, out.desktop);
    if (option == "--pixel-format") return PixelFormat(value, out.pixel555);
    if (option == "--dump") return NonEmpty(value, out.dumpFolder);
    if (option == "--dump-frames") return hasList = ParseFrameList(value, out);
    if (option == "--trace") return NonEmpty(value, out.trace);
    if (option == "--effect") return ChooseEffect(value);
    unknown = true;
    return false;
}

} // namespace

bool ParseHeadlessOptions(int argc, char** argv, HeadlessOptions& out, std::string& error) {
    bool hasList = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--headless") continue;
        if (option == "--hosted" || option == "--sound") {
            (option == "--hosted" ? out.hosted : out.sound) = true;
            continue;
        }
        const char* value = i + 1 < argc ? argv[++i] : "";
        bool unknown = false;
        if (TakeOption(option, value, out, hasList, unknown)) continue;
        error = unknown ? "unknown option '" + option + "' (see --help)"
                        : "bad or missing value for " + option + ": '" + value + "'";
        return false;
    }
    if (!out.dumpFolder.empty() && !hasList) out.dumpAll = true;
    if (out.dumpFolder.empty() && hasList) {
        error = "--dump-frames needs --dump DIR";
        return false;
    }
    return true;
}

int RunHeadless(int argc, char** argv) {
    HeadlessOptions options;
    std::vector<ScriptEvent> script;
    DesktopImage desktop;
    std::string error;
    if (!ParseHeadlessOptions(argc, argv, options, error)) return Fail(error);
    if (!PrepareRun(options, script, desktop, error)) return Fail(error);
    std::FILE* trace = OpenTrace(options.trace);
    if (!options.trace.empty() && trace == nullptr)
        return Fail("cannot write the trace " + options.trace);
    HeadlessPlatform platform(options, std::move(script), std::move(desktop), trace);
    platform.programFolder = options.home;
    SetHost(&platform);
    SetModalLoopHooks(&platform);
    InstallTerminationHandlers();
    Hosting = {options.hosted, options.sound};
    const int code = SaverEntry("/s");
    SetModalLoopHooks(nullptr);
    SetHost(nullptr);
    bool traceWritten = !platform.TraceFailed();
    if (trace == stdout) {
        traceWritten = std::fflush(stdout) == 0 && traceWritten;
    } else if (trace != nullptr) {
        traceWritten = std::fclose(trace) == 0 && traceWritten;
    }
    if (!traceWritten) {
        std::fprintf(stderr, "vunt-screensaver: cannot write the trace %s\n",
                     options.trace.c_str());
        return 1;
    }
    return code;
}

} // namespace vunt
