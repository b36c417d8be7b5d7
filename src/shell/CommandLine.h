// The run's options, parsed once from the command line for every backend, and the usage text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vunt {

// Frames first to last, both included.
struct FrameRange {
    std::uint32_t first = 0, last = 0;
};

// The options only a headless run has.
struct HeadlessOptions {
    std::uint32_t frames = 600;
    bool hasSeed = false;
    std::uint32_t seed = 0;
    std::uint32_t clockMs = 1000;
    std::string input;
    std::string desktop;
    bool pixel555 = false;
    std::string dumpFolder;
    bool dumpAll = false;
    std::vector<FrameRange> dumpFrames;
    std::string trace;
};

// What the command line asks for.
enum class RunAction {
    Desktop,       // a desktop run: the Windows-style switch in commandLine picks the mode
    Headless,      // --headless
    ListSettings,  // --list-settings
    SetSettings,   // --set NAME=VALUE ...
    CheckPictures, // --check-pictures [DIR]
    Help,          // --help, -h
    Version,       // --version
    Error,         // a bad command line: error holds one line
};

// Lifetime: made once at start by the backend's main and read by it; the core keeps no copy.
struct RunOptions {
    RunAction action = RunAction::Desktop;
    std::string error;        // for RunAction::Error: one line, without the program's name
    bool showUsage = false;   // for RunAction::Error: the usage follows the line
    std::string commandLine;  // the Windows-style switch and its words ("/s", "/p 1234", "")
    std::string home;         // --home DIR, empty when not given
    bool root = false;        // -root, --root: the host's window (XSCREENSAVER_WINDOW) or the root
    bool hasWindowId = false; // -window-id ID, --window-id ID
    std::string windowId;     // as given, checked by the backend that knows windows
    bool sound = false;       // --sound: a hosted run plays the key click and the music
    bool windowed = false;    // -window, --window: a normal resizable window
    bool hosted = false;      // --hosted: a headless run as a host's saver would run
    bool listSettings = false;
    bool setSettings = false;
    std::vector<std::string> assignments; // the NAME=VALUE arguments after --set
    bool checkPictures = false;
    std::string checkFolder; // --check-pictures DIR, empty for the settings' picture folder
    std::vector<std::string> effects; // --effect NAME, each time it is given (known names)
    // Settings for this run only, over the settings file, which is not written: NAME=VALUE as
    // --set takes them, from --picture-folder, --change-seconds, --type-speed, --model,
    // --no-model, --no-date and --no-effects, in the order given.
    std::vector<std::string> runSettings;
    bool fps = false; // -fps, --fps: the frames-per-second overlay
    HeadlessOptions headless;
};

// Parses the arguments after the program's name. Never fails: a bad command line is
// RunAction::Error with its one-line reason.
RunOptions ParseCommandLine(const std::vector<std::string>& arguments);
// The same for main's argc and argv (argv[0] is the program's name).
RunOptions ParseCommandLine(int argc, const char* const* argv);

// Every option, for --help and after an unknown option.
const char* UsageText();
// The program's version, "MAJOR.MINOR".
const char* VersionText();
// Answers the actions that need no run (--help, --version, a refused command line) on the
// standard streams, the lines under the program's name; true, with the exit code, when it did.
bool AnswerWithoutRun(const RunOptions& options, const char* program, int& code);

// "1,30,100-120" or "all"; ranges stay ranges, so any list is a few bytes.
bool ParseFrameList(const std::string& text, HeadlessOptions& out);
// Whether --dump writes frame.
bool DumpsFrame(const HeadlessOptions& options, std::uint32_t frame);

} // namespace vunt
