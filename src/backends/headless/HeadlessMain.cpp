// Headless runs: the script, the desktop picture and the trace file around saver mode with the
// headless backend.
#include "backends/headless/HeadlessMain.h"

#include "backends/headless/HeadlessPlatform.h"
#include "backends/headless/Png.h"
#include "backends/headless/System.h"
#include "common/Hosting.h"
#include "pictures/BmpReader.h"
#include "shell/Entry.h"
#include "shell/RunSettings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vunt {

namespace {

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

int Fail(const std::string& error, int code) {
    std::fprintf(stderr, "vunt-screensaver: %s\n", error.c_str());
    return code;
}

// Everything a run needs besides the options; false with error when something cannot be had,
// and startFailed when that is the program or dump folder (the command line itself was good).
bool PrepareRun(RunOptions& run, std::vector<ScriptEvent>& script, DesktopImage& desktop,
                std::string& error, bool& startFailed) {
    const HeadlessOptions& options = run.headless;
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
    startFailed = true;
    run.home =
        run.home.empty() ? DefaultProgramFolder(error) : PrepareProgramFolder(run.home, error);
    if (run.home.empty()) return false;
    std::error_code ec;
    if (!options.dumpFolder.empty() &&
        !std::filesystem::create_directories(options.dumpFolder, ec) &&
        !std::filesystem::is_directory(options.dumpFolder, ec)) {
        error = "cannot make the dump folder " + options.dumpFolder;
        return false;
    }
    startFailed = false;
    return true;
}

std::FILE* OpenTrace(const std::string& path) {
    if (path.empty()) return nullptr;
    if (path == "-") return stdout;
    // Binary: the lines end in LF on every system.
    return std::fopen(path.c_str(), "wb");
}

} // namespace

int RunHeadless(RunOptions run) {
    const HeadlessOptions& options = run.headless;
    std::vector<ScriptEvent> script;
    DesktopImage desktop;
    std::string error;
    bool startFailed = false;
    if (!PrepareRun(run, script, desktop, error, startFailed))
        return Fail(error, startFailed ? 1 : 2);
    std::FILE* trace = OpenTrace(options.trace);
    if (!options.trace.empty() && trace == nullptr)
        return Fail("cannot write the trace " + options.trace, 1);
    TakeRunChoices(run);
    HeadlessPlatform platform(options, std::move(script), std::move(desktop), trace);
    platform.programFolder = run.home;
    SetHost(&platform);
    SetModalLoopHooks(&platform);
    InstallTerminationHandlers();
    Hosting = {run.hosted, run.sound};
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
    return EndAfterTermination(code);
}

} // namespace vunt
