// Headless runs: the options, the script, the desktop picture and the trace file, then saver
// mode with the headless backend.
#include "backends/headless/HeadlessMain.h"

#include "backends/headless/HeadlessPlatform.h"
#include "backends/headless/Png.h"
#include "common/Hosting.h"
#include "pictures/BmpReader.h"
#include "shell/Entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A PNG or BMP picture as RGB; false when it cannot be read.
bool LoadDesktopPicture(const std::string& path, DesktopImage& out) {
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    if (ReadPng(path, width, height, rgb)) {
        out = {width, height, std::move(rgb)};
        return true;
    }
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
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
        if (!ReadWholeFile(options.input, text)) {
            error = "cannot read the input file " + options.input;
            return false;
        }
        if (!ParseScript(text, script, error)) {
            error = options.input + ": " + error;
            return false;
        }
    }
    if (!options.desktop.empty() && !LoadDesktopPicture(options.desktop, desktop)) {
        error = "cannot read the desktop picture " + options.desktop;
        return false;
    }
    options.home =
        options.home.empty() ? DefaultProgramFolder() : PrepareProgramFolder(options.home);
    if (options.home.empty()) {
        error = "cannot make the program folder";
        return false;
    }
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
    return std::fopen(path.c_str(), "w");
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
        std::uint32_t first = 0, last = 0;
        if (dash == std::string::npos) {
            if (!ParseUnsigned(item.c_str(), first)) return false;
            last = first;
        } else if (!ParseUnsigned(item.substr(0, dash).c_str(), first) ||
                   !ParseUnsigned(item.substr(dash + 1).c_str(), last) || last < first ||
                   last - first > 1000000) {
            return false;
        }
        for (std::uint32_t f = first; f <= last; ++f) out.dumpFrames.insert(f);
        any = true;
    }
    return any;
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
    if (trace != nullptr && trace != stdout) std::fclose(trace);
    if (trace == stdout) std::fflush(stdout);
    return code;
}

} // namespace vunt
