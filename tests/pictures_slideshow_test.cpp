// Headless runs of the slideshow: every mode and variant with its length, in the folder's order.
#include "pictures/BackgroundChange.h"
#include "resources/BuiltIn.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The encoding of settings fields 1 to 52: T text, N number (as text), B byte.
constexpr char kFieldKinds[] = "TTTNNNNBBTTTTTTBBBBNNNNBBBBBBBBBBBBBBBBNBTNBBBBBBBBB";

// Encodes a string as one length byte followed by its characters, without a terminator: "1"
// becomes the bytes 1 and '1', and an empty string a single 0. The length has to fit in that byte,
// so a text may hold at most 255 bytes.
Bytes Text(const std::string& s) {
    Bytes b(s.size() + 1);
    b[0] = static_cast<std::uint8_t>(s.size());
    std::copy(s.begin(), s.end(), b.begin() + 1);
    return b;
}

// The default record with some fields (numbered from 1) replaced by their encoded bytes.
Bytes SettingsWith(const std::map<int, Bytes>& replaced) {
    const auto record = BuiltInResource("text", 124);
    Bytes out;
    std::size_t p = 0;
    for (int field = 1; field <= 52; ++field) {
        // T and N fields are both length-prefixed, so their size is one more than their first
        // byte; a B field is one bare byte.
        const std::size_t length = kFieldKinds[field - 1] == 'B' ? 1 : 1 + record[p];
        auto it = replaced.find(field);
        if (it != replaced.end()) {
            out.insert(out.end(), it->second.begin(), it->second.end());
        } else {
            out.insert(out.end(), record.begin() + p, record.begin() + p + length);
        }
        // The step is the default field's length even where a replacement was written, because p
        // walks the default record; a longer or shorter replacement must not shift the fields
        // after it.
        p += length;
    }
    return out;
}

// The temporary stream closes at the end of the statement, so the file is complete before the
// saver is started on it.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct Event {
    int frame;
    std::string value; // after "change="
};

class SlideshowRun : public testing::Test {
  protected:
    void SetUp() override {
        exe = fs::path(VUNT_BINARY_DIR) / "vunt-screensaver";
        root = FreshTestFolder("slideshow");
        for (const char* sub : {"home", "pictures", "runtime"}) fs::create_directories(root / sub);
        // The XDG specification wants the runtime directory open to its owner alone.
        fs::permissions(root / "runtime", fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(root); }
    // Runs the saver for frames with only the mode flags given set; returns the change events.
    std::vector<Event> Run(const std::array<std::uint8_t, 8>& flags, int frames, int seed) {
        std::map<int, Bytes> fields = {{42, Text((root / "pictures").string())}, {43, Text("1")}};
        // Fields 45 to 52 are one byte for each mode: mode 0 sets field 45, mode 7 field 52.
        for (int i = 0; i < 8; ++i) fields[45 + i] = Bytes(1, flags[static_cast<std::size_t>(i)]);
        WriteFile(root / "home" / "VuntScreenSaver.ini", SettingsWith(fields));
        const fs::path trace = root / "trace.txt";
        const std::string command = "XDG_RUNTIME_DIR='" + (root / "runtime").string() + "' '" +
                                    exe.string() + "' --headless --home '" +
                                    (root / "home").string() + "' --frames " +
                                    std::to_string(frames) + " --seed " + std::to_string(seed) +
                                    " --trace '" + trace.string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::vector<Event> events;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string word;
            // The frame number is reset on each line and applies to the change= words after it, so
            // frame= has to come first in its line.
            int frame = 0;
            while (words >> word) {
                if (word.rfind("frame=", 0) == 0) frame = std::stoi(word.substr(6));
                if (word.rfind("change=", 0) == 0) events.push_back({frame, word.substr(7)});
            }
        }
        return events;
    }
    fs::path exe, root;
};

// The frames a change lasts, counting both its first and its last; a mode without a case of its
// own takes 116.
int StepsOf(int mode, int variant) {
    switch (mode) {
    case ScrollMode:
    case Scroll2Mode:
        return variant == 2 || variant == 3 ? 120 : 160;
    case SlashMode:
        return 222;
    case LusterMode:
        return variant == 1 ? 375 : 320;
    case DorodoroMode:
        return 150;
    case BlockMode:
        return variant == 0 ? 357 : 640;
    case TBlockMode:
        return 320;
    default:
        return 116;
    }
}

TEST_F(SlideshowRun, EveryModeRunsEachVariantForItsStepsBackToBackInFolderOrder) {
    if (!fs::exists(exe)) GTEST_SKIP() << "the saver is not built";
    const char* names[] = {"a.bmp", "b.bmp", "c.bmp"};
    const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int i = 0; i < 3; ++i)
        WriteFile(root / "pictures" / names[i],
                  Bmp24(16, 12, [&](int, int) { return colours[i]; }));
    // Indexed by mode: how many different variants must turn up during that mode's run.
    const int variants[] = {8, 4, 2, 3, 1, 2, 2, 3};
    for (int mode = 0; mode < ChangeModeTotal; ++mode) {
        SCOPED_TRACE(ChangeModeName(mode));
        std::array<std::uint8_t, 8> flags{};
        flags[static_cast<std::size_t>(mode)] = 1;
        // Even the longest change, 640 steps and a load frame, fits 18 times between frame 257 and
        // frame 12000, above the 15 demanded below.
        const std::vector<Event> events = Run(flags, 12000, 11 + mode);
        const std::string name = ChangeModeName(mode);
        std::set<int> seen;
        int changes = 0;
        // Events come in threes: load, begin and end. The bound leaves out a last group that the
        // frame limit cut short.
        for (std::size_t i = 0; i + 2 < events.size(); i += 3, ++changes) {
            const Event &load = events[i], &begin = events[i + 1], &end = events[i + 2];
            ASSERT_EQ(load.value, std::string("load:") + names[changes % 3]);
            ASSERT_EQ(begin.value.rfind(name + "/", 0), 0u) << begin.value;
            const int variant = std::stoi(begin.value.substr(name.size() + 1));
            seen.insert(variant);
            ASSERT_EQ(begin.frame, load.frame + 1);
            ASSERT_EQ(end.value, name + "-");
            // Both ends count: a 160-step change that begins at frame 258 ends at 417, and the
            // next load is due at 418.
            ASSERT_EQ(end.frame - begin.frame + 1, StepsOf(mode, variant)) << begin.value;
            if (i + 3 < events.size()) {
                ASSERT_EQ(events[i + 3].frame, end.frame + 1);
            }
        }
        EXPECT_GE(changes, 15);
        EXPECT_EQ(static_cast<int>(seen.size()), variants[mode]);
        EXPECT_EQ(events.front().frame, 257) << "the first change starts in the first FadeIn frame";
    }
}

TEST_F(SlideshowRun, AFolderOfTextFilesIsTriedOncePerChangeAndTheShowGoesOn) {
    if (!fs::exists(exe)) GTEST_SKIP() << "the saver is not built";
    std::ofstream(root / "pictures" / "a.txt") << "one";
    std::ofstream(root / "pictures" / "b.txt") << "two";
    const std::vector<Event> events = Run({1, 0, 0, 0, 0, 0, 0, 0}, 2000, 3);
    int skips = 0, ends = 0;
    for (const Event& e : events) {
        EXPECT_NE(e.value.rfind("load:", 0), 0u) << e.value;
        // Each comparison adds 1 or 0, so these lines count the skipped files and the finished
        // changes.
        skips += e.value.rfind("skip:", 0) == 0;
        ends += e.value == "ScrollChange-";
    }
    EXPECT_GE(ends, 10);
    // The extra one allows for a change still running when the frames end: 10 finished changes
    // permit up to 55 skips.
    EXPECT_LE(skips, (ends + 1) * 5) << "one try and at most one pass of retries a change";
}

} // namespace
} // namespace vunt
