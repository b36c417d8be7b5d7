// The command line parsed once for every backend into the run's options, with the usage text.
#include "shell/CommandLine.h"

#include "effects/EffectTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#ifndef VUNT_VERSION
#error "VUNT_VERSION is the project's version, given by the build"
#endif

namespace vunt {

namespace {

// Turns the program's words into one RunOptions record that the backends read, and prints the
// answers that need no run. ParseCommandLine looks for help, version and headless mode first, then
// walks the words left to right. Each word is looked up in a table whose row says where the option
// may stand, whether it takes a value and how that value is stored. Finish then checks what only
// the whole line can show and picks the action. The first refusal ends the walk and gives back a
// fresh record holding just the error, so a half-filled one never leaves the parser.
constexpr const char* kUsage =
    "Usage: vunt-screensaver [/s | /p HWND | /c | /a] [--home DIR] [--effect NAME]...\n"
    "       vunt-screensaver -root | -window-id ID | -window [--sound] [--home DIR]\n"
    "           [--effect NAME]...\n"
    "       vunt-screensaver [--home DIR] --list-settings\n"
    "       vunt-screensaver [--home DIR] --set NAME=VALUE ...\n"
    "       vunt-screensaver [--home DIR] --check-pictures [DIR]\n"
    "       vunt-screensaver --headless [--home DIR] [--frames N] [--seed N] [--clock MS]\n"
    "           [--input FILE] [--desktop PICTURE] [--pixel-format 565|555]\n"
    "           [--dump DIR] [--dump-frames LIST] [--trace FILE] [--effect NAME]...\n"
    "           [--hosted [--sound]]\n"
    "       vunt-screensaver --help | --version\n"
    "  Every run of the saver also takes the options for this run (below).\n"
    "\n"
    "Desktop runs (the second character of the first switch picks the mode):\n"
    "  /s, -S, /S 1234     the saver, full screen\n"
    "  /p 1234             a preview request: ends at once\n"
    "  /c, /a, no switch   the setup dialog (so does any other word that is not an option)\n"
    "  --home DIR          the program folder (settings, run marker, default files)\n"
    "  --list-settings     print every setting as NAME=VALUE\n"
    "  --set NAME=VALUE    change settings (by the setup dialog's rules) and save them;\n"
    "                      a refused name or value changes nothing (exit code 2)\n"
    "  --check-pictures [DIR]  for each file of the picture folder (or DIR), in the\n"
    "                      slideshow's order: shown by which reader, or refused and why;\n"
    "                      needs no display and writes nothing\n"
    "  --effect NAME       run with only this random effect, at probability 1 (repeatable;\n"
    "                      NAME as in the settings file: SpreadA1, ROGO2, Partition, TPartition2,\n"
    "                      SubWindow, expansion, GURUGURU, WindowRotation, MOTYAP, ...); the\n"
    "                      settings file is not changed\n"
    "\n"
    "For this run only, over the settings file (which is not changed):\n"
    "  --picture-folder DIR  the slideshow's picture folder (a file names its folder)\n"
    "  --change-seconds N  seconds between background changes\n"
    "  --type-speed N      the longest pause between typed characters, 1 to 30 frames\n"
    "  --model FILE        the wire-frame model file ('default' for the built-in one)\n"
    "  --no-model, --show-model  no spinning model, or the spinning model\n"
    "  --no-date, --show-date    no date and time on the status line, or the date and time\n"
    "  --no-effects        no random effects\n"
    "  -fps, --fps         the frames per second, top right beside the text\n"
    "A value the settings' rules refuse is one line on standard error; the run goes on\n"
    "with the settings file's value. Of an option given twice the last counts.\n"
    "\n"
    "Hosted runs (a screen-saver host's window; input, locking and boxes are the host's):\n"
    "  -root, --root       the window in $XSCREENSAVER_WINDOW, or the root window without it\n"
    "  -window-id ID       the window ID (decimal or 0x hexadecimal); also --window-id\n"
    "  -window, --window   the show in a normal resizable window of its own, with sound\n"
    "  --sound             a hosted run plays the key click and the music as set\n"
    "\n"
    "Headless runs (saver mode without a display; every clock is virtual):\n"
    "  --frames N          end after N frames as if the window were closed (default 600)\n"
    "  --seed N            the random seed instead of the clock's value\n"
    "  --clock MS          the virtual millisecond clock's start (default 1000)\n"
    "  --input FILE        scripted input, one 'FRAME EVENT [ARG]' a line: key K, keydown K,\n"
    "                      keyup K, move [COUNT], click, rclick, release, rrelease,\n"
    "                      text STRING, deactivate, musicend, wait MS\n"
    "  --desktop PICTURE   the desktop picture (PNG or BMP; black when absent)\n"
    "  --pixel-format F    the display's 16-bit layout, 565 (default) or 555\n"
    "  --dump DIR          write presented frames as DIR/frame-NNNNNN.png\n"
    "  --dump-frames LIST  which frames: 1,30,100-120 or all (default all)\n"
    "  --trace FILE        one line per frame, 'frame=N t=MS phase=NAME' and its events\n"
    "                      ('-' for standard output)\n"
    "  --hosted            run as in a screen-saver host's window: input, locking and boxes\n"
    "                      are the host's, no countdown blank, silent unless --sound\n"
    "\n"
    "  --help, -h          this text\n"
    "  --version           the program's version\n"
    "\n"
    "Exit codes: 0 done (by input, a closed window, a host), 1 the run could not start or\n"
    "could not keep its files (lock, run marker, settings), or --check-pictures could not read\n"
    "the picture folder, 2 a bad command line, option value or window id; after SIGTERM,\n"
    "SIGINT or SIGHUP the run ends cleanly, then dies by that signal.\n";

// Where an option may be given.
enum class Where { Both, Desktop, Headless };

using Take = bool (*)(const std::string& value, RunOptions& out);

// Whether an option takes the next word as its value; a window id may be missing (the backend
// then says that "" is not one); a word takes the next word unless that is an option.
enum class Value { None, Required, Optional, OptionalWord };

// One row of the option table. The parser decides from where and value whether the option is
// allowed and whether it consumes a word; only then does take run, so the small functions in the
// table need not look at other arguments.
struct OptionInfo {
    const char* name;
    // Must be tested for null before it is compared with a std::string, as FindOption does.
    const char* alias; // another spelling, or null
    Where where;
    Value value;
    // Stores the value and returns false to refuse it. Options without a value get an empty
    // string; the flag rows return the assignment itself, which is always true.
    Take take;
};

// Reads a whole string as a decimal number from 0 to 4294967295. out is written only on success,
// so a refused value leaves a default such as 600 frames as it was.
bool ParseUnsigned(const std::string& text, std::uint32_t& out) {
    // strtoull by itself skips leading blanks and accepts a sign, turning "-1" into a huge number;
    // asking for a digit first rules out both, and the empty string too.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // The end pointer must have reached the terminator, so "12x" is refused. A number too big even
    // for strtoull comes back as its largest value, which the same limit catches.
    if (*end != '\0' || v > 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

// Writes out even when it returns false. That does no harm here, because a refusal makes
// ParseCommandLine drop the whole record.
bool NonEmpty(const std::string& value, std::string& out) {
    out = value;
    return !out.empty();
}

// A run setting from an option's value; number options take decimal digits only.
bool RunSetting(RunOptions& out, const char* name, const std::string& value, bool number) {
    // n serves only as a digit check: the text is stored as typed, so "--type-speed 007" becomes
    // "TypeSpeed=007". The range of the value is not checked at this point.
    std::uint32_t n = 0;
    if (value.empty() || (number && !ParseUnsigned(value, n))) return false;
    out.runSettings.push_back(std::string(name) + "=" + value);
    return true;
}

// The slideshow interval in seconds, as the setting's milliseconds.
bool ChangeSeconds(RunOptions& out, const std::string& value) {
    std::uint32_t seconds = 0;
    // The upper limit keeps the milliseconds within a signed 32-bit number: 2147483 seconds give
    // 2147483000, while 2147484 would give 2147484000, past 2147483647. Zero is refused as well.
    if (!ParseUnsigned(value, seconds) || seconds == 0 || seconds > 2147483u) return false;
    out.runSettings.push_back("ChangdTime=" + std::to_string(seconds * 1000u));
    return true;
}

bool NoEffects(RunOptions& out) {
    // Adds one NAME=0 entry for each row of the effect table, so an effect added to that table is
    // covered without a change here.
    for (const EffectInfo& effect : EffectTable())
        out.runSettings.push_back(std::string(effect.name) + "=0");
    return true;
}

// clang-format off
constexpr OptionInfo kOptions[] = {
    {"--home", nullptr, Where::Both, Value::Required,
     [](const std::string& v, RunOptions& o) { return NonEmpty(v, o.home); }},
    {"--effect", nullptr, Where::Both, Value::Required,
     [](const std::string& v, RunOptions& o) { o.effects.push_back(v); return true; }},
    {"--sound", nullptr, Where::Both, Value::None,
     [](const std::string&, RunOptions& o) { return o.sound = true; }},
    {"--picture-folder", nullptr, Where::Both, Value::Required,
     [](const std::string& v, RunOptions& o) { return RunSetting(o, "UseAutoBmpChange", v, false); }},
    {"--change-seconds", nullptr, Where::Both, Value::Required,
     [](const std::string& v, RunOptions& o) { return ChangeSeconds(o, v); }},
    {"--type-speed", nullptr, Where::Both, Value::Required,
     [](const std::string& v, RunOptions& o) { return RunSetting(o, "TypeSpeed", v, true); }},
    {"--model", nullptr, Where::Both, Value::Required,
     [](const std::string& v, RunOptions& o) { return RunSetting(o, "PolygonFile", v, false); }},
    {"--no-model", nullptr, Where::Both, Value::None,
     [](const std::string&, RunOptions& o) { return RunSetting(o, "3D Polygon", "0", true); }},
    {"--no-date", nullptr, Where::Both, Value::None,
     [](const std::string&, RunOptions& o) { return RunSetting(o, "DateView", "0", true); }},
    {"--show-model", nullptr, Where::Both, Value::None,
     [](const std::string&, RunOptions& o) { return RunSetting(o, "3D Polygon", "1", true); }},
    {"--show-date", nullptr, Where::Both, Value::None,
     [](const std::string&, RunOptions& o) { return RunSetting(o, "DateView", "1", true); }},
    {"--no-effects", nullptr, Where::Both, Value::None,
     [](const std::string&, RunOptions& o) { return NoEffects(o); }},
    {"-fps", "--fps", Where::Both, Value::None,
     [](const std::string&, RunOptions& o) { return o.fps = true; }},
    {"-root", "--root", Where::Desktop, Value::None,
     [](const std::string&, RunOptions& o) { return o.root = true; }},
    {"-window-id", "--window-id", Where::Desktop, Value::Optional,
     [](const std::string& v, RunOptions& o) { o.windowId = v; return o.hasWindowId = true; }},
    {"-window", "--window", Where::Desktop, Value::None,
     [](const std::string&, RunOptions& o) { return o.windowed = true; }},
    {"--list-settings", nullptr, Where::Desktop, Value::None,
     [](const std::string&, RunOptions& o) { return o.listSettings = true; }},
    {"--check-pictures", nullptr, Where::Desktop, Value::OptionalWord,
     [](const std::string& v, RunOptions& o) { o.checkFolder = v; return o.checkPictures = true; }},
    {"--headless", nullptr, Where::Headless, Value::None,
     [](const std::string&, RunOptions&) { return true; }},
    {"--hosted", nullptr, Where::Headless, Value::None,
     [](const std::string&, RunOptions& o) { return o.hosted = true; }},
    {"--frames", nullptr, Where::Headless, Value::Required,
     [](const std::string& v, RunOptions& o) { return ParseUnsigned(v, o.headless.frames); }},
    {"--seed", nullptr, Where::Headless, Value::Required,
     [](const std::string& v, RunOptions& o) {
         // The flag follows the parse result, so hasSeed is true only with a usable number; a seed
         // of 0 can thus be told from no seed at all.
         return o.headless.hasSeed = ParseUnsigned(v, o.headless.seed); }},
    {"--clock", nullptr, Where::Headless, Value::Required,
     [](const std::string& v, RunOptions& o) { return ParseUnsigned(v, o.headless.clockMs); }},
    {"--input", nullptr, Where::Headless, Value::Required,
     [](const std::string& v, RunOptions& o) { return NonEmpty(v, o.headless.input); }},
    {"--desktop", nullptr, Where::Headless, Value::Required,
     [](const std::string& v, RunOptions& o) { return NonEmpty(v, o.headless.desktop); }},
    {"--pixel-format", nullptr, Where::Headless, Value::Required,
     [](const std::string& v, RunOptions& o) {
         // Both layouts assign the flag, so a later 565 undoes an earlier 555. Any other text
         // clears it and is then refused by the next line.
         o.headless.pixel555 = v == "555";
         return o.headless.pixel555 || v == "565"; }},
    {"--dump", nullptr, Where::Headless, Value::Required,
     [](const std::string& v, RunOptions& o) { return NonEmpty(v, o.headless.dumpFolder); }},
    {"--dump-frames", nullptr, Where::Headless, Value::Required,
     [](const std::string& v, RunOptions& o) { return ParseFrameList(v, o.headless); }},
    {"--trace", nullptr, Where::Headless, Value::Required,
     [](const std::string& v, RunOptions& o) { return NonEmpty(v, o.headless.trace); }},
};
// clang-format on

const OptionInfo* FindOption(const std::string& arg) {
    // Names match exactly, with case and dashes as written: "-window" and "--window" are found
    // through name and alias, "-Window" is not.
    for (const OptionInfo& option : kOptions) {
        if (arg == option.name || (option.alias != nullptr && arg == option.alias)) return &option;
    }
    return nullptr;
}

// A Windows-style switch: "/" and anything, or "-" and a mode letter ("-S", "-c:1234").
bool IsWindowsSwitch(const std::string& arg) {
    // A lone "/" or "-" is no switch; the length test also makes reading the second character
    // valid.
    if (arg.size() < 2) return false;
    if (arg[0] == '/') return true;
    // The letter must stand alone or be followed by a colon, so "-s" and "-c:1234" pass but
    // "-show" does not. Without that, a mistyped option starting with one of these letters would
    // be taken for a mode switch instead of being reported.
    return arg[0] == '-' && std::strchr("sSpPcCaA", arg[1]) != nullptr &&
           (arg.size() == 2 || arg[2] == ':');
}

// Looks through the whole line, so the option counts wherever it stands.
bool Present(const std::vector<std::string>& arguments, const char* option) {
    for (const std::string& arg : arguments) {
        if (arg == option) return true;
    }
    return false;
}

// Starts from a new record so that nothing parsed before the error, such as run settings or a
// window id, reaches the caller.
RunOptions Failed(std::string error, bool showUsage) {
    RunOptions failed;
    failed.action = RunAction::Error;
    failed.error = std::move(error);
    failed.showUsage = showUsage;
    return failed;
}

// The words after --set up to the next "--" option, taken from position i on.
bool TakeAssignments(const std::vector<std::string>& arguments, std::size_t& i, RunOptions& out) {
    out.setSettings = true;
    // Stops at two dashes only, so a word with a single dash still counts as an assignment and is
    // left for later checks. i ends on the last word taken: for "--set A=1 B=2 --home X" it moves
    // from 0 to 2, and the caller's loop goes on at --home.
    while (i + 1 < arguments.size() && arguments[i + 1].compare(0, 2, "--") != 0)
        out.assignments.push_back(arguments[++i]);
    // A --set with nothing after it is refused.
    return !out.assignments.empty();
}

// Puts the words back together with single spaces, so "/p" and "1234" become "/p 1234"; SaverEntry
// later reads the mode from the second character of that text.
void AddWord(std::string& line, const std::string& word) {
    if (!line.empty()) line += ' ';
    line += word;
}

// Why TakeArgument refused a word. It is read only after a false return, so a text set in advance
// and then not needed does no harm.
struct Problem {
    std::string error;
    bool usage = false; // a word the parser does not know, or a value left out
};

// Takes the argument at i, and its value; false with the problem when it cannot.
bool TakeArgument(const std::vector<std::string>& arguments, std::size_t& i, bool headless,
                  RunOptions& options, Problem& problem) {
    // Refers to the option's own word and keeps doing so when i moves on to the value, which the
    // error text at the end relies on.
    const std::string& arg = arguments[i];
    const OptionInfo* option = FindOption(arg);
    // The table is asked first, so "-root" or "-fps" is never tried as a switch. Only a desktop
    // line goes on to --set and to plain words; in a headless line both end as unknown options.
    if (option == nullptr && !headless) {
        if (arg == "--set") {
            problem.error = "--set takes NAME=VALUE ...";
            return TakeAssignments(arguments, i, options);
        }
        // Plain words, empty ones and Windows-style switches are collected for the mode choice.
        // What is left begins with a dash and is neither option nor switch, so it falls through to
        // the error.
        if (arg.empty() || arg[0] != '-' || IsWindowsSwitch(arg)) {
            AddWord(options.commandLine, arg);
            return true;
        }
    }
    // Set after the --set branch, which therefore reports its one line without the usage text.
    problem.usage = true;
    // An option of the other kind of run is refused too. On a desktop line the message names
    // --headless as what is lacking; on a headless line a desktop option is simply called unknown.
    if (option == nullptr || option->where == (headless ? Where::Desktop : Where::Headless)) {
        problem.error = option != nullptr && !headless
                            ? arg + " is an option of headless runs (with --headless)"
                            : "unknown option '" + arg + "' (see --help)";
        return false;
    }
    // Required and Optional take the next word whatever it looks like, which lets "--trace -" name
    // standard output. OptionalWord leaves a word with a dash alone, so in "--check-pictures
    // --home DIR" the folder stays empty and --home is parsed next.
    const bool hasValue = i + 1 < arguments.size() && (option->value != Value::OptionalWord ||
                                                       arguments[i + 1].compare(0, 1, "-") != 0);
    const bool missing = option->value == Value::Required && !hasValue;
    // Moving i here keeps the caller's loop from reading the value as an argument of its own. An
    // option that takes no value leaves i where it is, even when a word follows.
    const std::string value = option->value != Value::None && hasValue ? arguments[++i] : "";
    // take is not called when a required value is missing. A missing optional one arrives as an
    // empty string and is accepted, so "-window-id" at the end of the line still sets hasWindowId.
    if (!missing && option->take(value, options)) return true;
    // The usage text helps when a value was left out; for a value that was given but refused, the
    // one line naming it is enough.
    problem.usage = missing;
    problem.error = "bad or missing value for " + arg + ": '" + value + "'";
    return false;
}

// The checks that need the whole line.
RunOptions Finish(RunOptions options, bool headless) {
    // --effect stores its names unchecked, so they are looked up here; an unknown name is reported
    // only if every word of the line parsed.
    for (const std::string& name : options.effects) {
        if (EffectNamed(name) == nullptr)
            return Failed("unknown effect '" + name + "' for --effect (see --help)", false);
    }
    HeadlessOptions& h = options.headless;
    // Either form of --dump-frames leaves a trace: "all" sets the flag, a list leaves at least one
    // range.
    const bool hasList = h.dumpAll || !h.dumpFrames.empty();
    if (h.dumpFolder.empty() && hasList) return Failed("--dump-frames needs --dump DIR", false);
    // --dump alone means every frame. This has to come after hasList is worked out, and it lets
    // DumpsFrame do without a case for a missing list.
    if (!h.dumpFolder.empty() && !hasList) h.dumpAll = true;
    if (options.checkPictures && (options.listSettings || options.setSettings))
        return Failed("--check-pictures goes without --list-settings and --set", false);
    // The order settles which action wins: with both --list-settings and --set, the list does.
    // When no branch applies, the action keeps its default, Desktop.
    if (headless) {
        options.action = RunAction::Headless;
    } else if (options.checkPictures) {
        options.action = RunAction::CheckPictures;
    } else if (options.listSettings) {
        options.action = RunAction::ListSettings;
    } else if (options.setSettings) {
        options.action = RunAction::SetSettings;
    }
    return options;
}

} // namespace

RunOptions ParseCommandLine(const std::vector<std::string>& arguments) {
    RunOptions options;
    // Help comes before version, and both before any checking, so they are answered even when the
    // rest of the line is wrong.
    if (Present(arguments, "--help") || Present(arguments, "-h")) {
        options.action = RunAction::Help;
        return options;
    }
    if (Present(arguments, "--version")) {
        options.action = RunAction::Version;
        return options;
    }
    // Needed before the first word is taken, because it decides which options are allowed;
    // "--frames 10 --headless" therefore works in either order.
    const bool headless = Present(arguments, "--headless");
    Problem problem;
    // TakeArgument may move i past values and assignments; the loop's own step then goes to the
    // next unread word.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A headless run gets only the error line, even for an unknown option.
        if (!TakeArgument(arguments, i, headless, options, problem))
            return Failed(problem.error, problem.usage && !headless);
    }
    return Finish(std::move(options), headless);
}

RunOptions ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program's name; an argc of 0 or 1 gives an empty list, which
    // parses as a desktop run without a switch.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return ParseCommandLine(arguments);
}

const char* UsageText() {
    return kUsage;
}

const char* VersionText() {
    return VUNT_VERSION;
}

// code is written only when the result is true; for the actions that need a run it keeps the
// caller's value.
bool AnswerWithoutRun(const RunOptions& options, const char* program, int& code) {
    switch (options.action) {
    case RunAction::Help:
        std::fputs(UsageText(), stdout);
        code = 0;
        return true;
    case RunAction::Version:
        std::printf("%s %s\n", program, VersionText());
        code = 0;
        return true;
    // A refused line goes to standard error, so that standard output carries only what was asked
    // for.
    case RunAction::Error:
        std::fprintf(stderr, "%s: %s\n", program, options.error.c_str());
        if (options.showUsage) std::fputs(UsageText(), stderr);
        code = 2;
        return true;
    default:
        return false;
    }
}

// Adds to what out already holds, so ranges from a repeated option pile up. Ranges read before a
// bad item stay in out when it returns false; ParseCommandLine drops them with the rest of the
// record.
bool ParseFrameList(const std::string& text, HeadlessOptions& out) {
    if (text == "all") {
        out.dumpAll = true;
        return true;
    }
    std::stringstream items(text);
    std::string item;
    bool any = false;
    // An empty item between commas, as in "1,,3", is refused because it has no digits. A comma at
    // the very end yields no further item, so "1,30," reads like "1,30".
    while (std::getline(items, item, ',')) {
        // The first dash splits the item: "100-120" gives 100 and 120. "1-2-3" fails because "2-3"
        // is not a number, "-5" because nothing stands before the dash, and "120-100" because it
        // runs backwards.
        const std::size_t dash = item.find('-');
        FrameRange range;
        if (dash == std::string::npos) {
            if (!ParseUnsigned(item, range.first)) return false;
            // A single frame is a range of one, so "30" is kept as 30 to 30 and DumpsFrame needs
            // no special case.
            range.last = range.first;
        } else if (!ParseUnsigned(item.substr(0, dash), range.first) ||
                   !ParseUnsigned(item.substr(dash + 1), range.last) || range.last < range.first) {
            return false;
        }
        out.dumpFrames.push_back(range);
        any = true;
    }
    // Empty text yields no item at all and is refused here.
    return any;
}

// Both ends of a range count, and overlapping or unordered ranges do no harm, since one match is
// enough. With neither the flag nor a range, the answer is false for each frame.
bool DumpsFrame(const HeadlessOptions& options, std::uint32_t frame) {
    if (options.dumpAll) return true;
    for (const FrameRange& range : options.dumpFrames) {
        if (frame >= range.first && frame <= range.last) return true;
    }
    return false;
}

} // namespace vunt
