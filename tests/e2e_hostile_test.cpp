// Hostile folders, files, plug-ins and options, each over a headless run: its exit code, its one
// line on standard error (and nothing else there: no sanitizer report), the run marker, and the
// event the trace shows.
#include "common/Trace.h"
#include "support/HeadlessRun.h"

#include <functional>
#include <sys/stat.h>

namespace vunt {
namespace {

struct HostileCase;

class HostileRun : public HeadlessRun {
  public:
    fs::path File(const std::string& name, const std::string& text) {
        const fs::path path = root / name;
        fs::create_directories(path.parent_path());
        WriteText(path, text);
        return path;
    }
    // A picture that the test plug-in "hostile" reads as its order, as the background picture.
    void HostilePicture(Settings& settings, const std::string& order) {
        fs::create_directories(root / "plugins");
        fs::permissions(root / "plugins", fs::perms::owner_all);
        fs::copy_file(fs::path(VUNT_BINARY_DIR) / "test-plugins" / "hostile.spi",
                      root / "plugins" / "hostile.spi", fs::copy_options::overwrite_existing);
        settings.SusiePlugIn = (root / "plugins").string();
        settings.BackPicture = File("pic.tst", "HOSTILE " + order).string();
    }
    void Check(const HostileCase& c);
};

struct HostileCase {
    const char* name;
    std::function<void(HostileRun&, Settings&)> prepare; // files and settings of the case
    std::string arguments;
    int exitCode;
    std::string stderrLine; // a part of the one line expected; empty: nothing on stderr
    char marker;            // the run marker's first byte afterwards; 0: no run marker
    std::string event;      // an event the trace holds; empty: none asked for
    const char* script = "20 key X\n";
};

void HostileRun::Check(const HostileCase& c) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home);
    fs::create_directories(home);
    Settings settings = DefaultSettings();
    settings.OpeningCut = 1;
    if (c.prepare) c.prepare(*this, settings);
    WriteSettings(home, settings);
    EXPECT_EQ(Run("--frames 100 " + c.arguments, c.script), c.exitCode);
    const std::string error = ReadText(root / "stderr.txt");
    if (c.stderrLine.empty()) {
        EXPECT_EQ(error, "");
    } else {
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_NE(error.find(c.stderrLine), std::string::npos) << error;
    }
    if (c.marker == 0) {
        EXPECT_FALSE(fs::exists(home / "xcheck.ch"));
    } else {
        EXPECT_EQ(Marker().substr(0, 1), std::string(1, c.marker));
    }
    if (!c.event.empty()) {
        EXPECT_NE(LineWith(c.event), nullptr) << c.event;
    }
}

TEST_F(HostileRun, EachCaseEndsSafely) {
    const auto plugin = [](const char* order) {
        return [order](HostileRun& run, Settings& s) { run.HostilePicture(s, order); };
    };
    const std::string broke = "plugin=broke:" + TraceWord((root / "plugins/hostile.spi").string());
    const HostileCase cases[] = {
        {"a plug-in that crashes while asked", plugin("ask crash"), "", 0, "", 'B', broke},
        {"a plug-in that aborts while asked", plugin("ask abort"), "", 0, "", 'B', broke},
        {"a plug-in that calls exit while asked", plugin("ask exit"), "", 0, "", 'B', broke},
        {"a plug-in that closes the file it was handed", plugin("ask fclose"), "", 0, "", 'B', ""},
        {"a plug-in that writes to standard output", plugin("ask stdout"), "", 0, "", 'B', ""},
        {"a plug-in that crashes while decoding", plugin("decode crash"), "", 0, "", 'B', broke},
        {"a plug-in that aborts while decoding", plugin("decode abort"), "", 0, "", 'B', broke},
        {"a plug-in that calls exit while decoding", plugin("decode exit"), "", 0, "", 'B', broke},
        {"a header of 8192 x 8192 x 32 with a 16-byte block", plugin("decode huge"), "", 0, "", 'B',
         ""},
        {"RLE whose biSizeImage is past the block", plugin("decode rle"), "", 0, "", 'B', ""},
        {"8 bits with 2 palette entries", plugin("decode palette"), "", 0, "", 'B', ""},
        {"a 4-byte info block", plugin("decode tinyinfo"), "", 0, "", 'B', ""},
        {"a stored hash of absurd cost",
         [](HostileRun&, Settings& s) {
             s.Password = "$argon2id$v=19$m=65536,t=100000,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                          "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g";
         },
         "", 0, "", 'A', "prompt=rejected", "20 key X\n20 text pw\n20 key Enter\n"},
        {"a frame list that names the last frame", nullptr,
         "--dump-frames 4294967295,1-4294967295 --dump " + (root / "frames").string(), 0, "", 'B',
         ""},
        {"a folder as the input script", nullptr, "--input " + root.string(), 2,
         "cannot read the input file", 0, ""},
        {"a device as the input script", nullptr, "--input /dev/zero", 2,
         "cannot read the input file /dev/zero", 0, ""},
        {"a folder as the desktop", nullptr, "--desktop " + root.string(), 2,
         "cannot read the desktop picture", 0, ""},
        {"a device as the desktop", nullptr, "--desktop /dev/zero", 2,
         "cannot read the desktop picture /dev/zero", 0, ""},
        {"a trace that cannot be written", nullptr, "--trace /dev/full", 1,
         "cannot write the trace /dev/full", 'B', ""},
    };
    for (const HostileCase& c : cases) Check(c);
}

} // namespace
} // namespace vunt
