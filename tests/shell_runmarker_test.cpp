// The run marker "xcheck.ch": the start mark, the warning, the clean-exit mark, no truncation,
// and hosted copies that run at once marking it as one saver.
#include "common/FileFault.h"
#include "platform/NullPlatform.h"
#include "shell/RunMarker.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;

// Records message boxes and trace events, and keeps the copies' record as the lock file would
// for copies that run in one process by turns (joined: how many of them have joined and run;
// callerJoined: whether the copy calling now is one of them).
struct MarkerHost : NullPlatform {
    std::vector<std::string> events;
    CopiesRecord stored;
    int joined = 0;
    bool callerJoined = false;
    bool EnterCopiesRecord(CopiesRecord& record) override {
        record = stored;
        record.othersRunning = joined > (callerJoined ? 1 : 0);
        return true;
    }
    void LeaveCopiesRecord(const CopiesRecord& record, bool joining) override {
        stored = record;
        if (joining) ++joined;
    }
    void DesktopMessageBox(const std::string& text, const std::string& caption) override {
        events.push_back("message " + text + "|" + caption);
    }
    void Trace(const std::string& key, const std::string& value) override {
        events.push_back(key + "=" + value);
    }
};

class RunMarker : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRunMarker();
        folder = FreshTestFolder("vunt-marker");
        SetHost(&host);
    }
    void TearDown() override {
        SetHost(nullptr);
        fs::remove_all(folder);
    }
    fs::path File() const { return folder / "xcheck.ch"; }
    void Put(const std::optional<std::string>& content) {
        fs::remove(File());
        if (content) std::ofstream(File(), std::ios::binary) << *content;
    }
    std::optional<std::string> Get() const {
        if (!fs::exists(File())) return std::nullopt;
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path folder;
    MarkerHost host;
};

// A sole run's start: the check before the window opens, the mark once it shows.
std::uint16_t Start(const fs::path& folder) {
    const std::uint16_t position = CheckStartMarker(folder.string());
    MarkSaverRunning(folder.string());
    return position;
}

const std::string kWarning = "message ShutDownFailer CheckYourSystem|Error!!";

// State byte, length byte, then the bytes that follow.
std::string Mark(char state, int length, const std::string& rest) {
    return std::string{state, static_cast<char>(length)} + rest;
}

TEST_F(RunMarker, StartMark) {
    struct Case {
        std::optional<std::string> before;
        bool warned;
        std::uint16_t position;
        std::string after;
    } cases[] = {
        {std::nullopt, false, 0, "A"},
        {"", false, 0, "A"},
        {"B", false, 0, "A"},
        {"A", true, 0, "A"},
        {Mark('B', 1, "0"), false, 0, Mark('A', 1, "0")},
        {Mark('B', 2, "12"), false, 12, Mark('A', 2, "12")},
        {Mark('A', 1, "3"), true, 3, Mark('A', 1, "3")},
        {Mark('B', 1, "72"), false, 7, Mark('A', 1, "72")},
        {Mark('B', 5, "12"), false, 12, Mark('A', 5, "12")},
        {Mark('B', 5, "65535"), false, 65535, Mark('A', 5, "65535")},
        {Mark('B', 5, "70000"), false, 4464, Mark('A', 5, "70000")},
        {Mark('B', 3, "1x2"), false, 1, Mark('A', 3, "1x2")},
        {Mark('Z', 0, "9"), false, 0, Mark('A', 0, "9")},
        {Mark('B', 255, std::string(300, '1')), false, 29127,
         Mark('A', 255, std::string(300, '1'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.value_or("(missing)"));
        Put(c.before);
        host.events.clear();
        EXPECT_EQ(Start(folder), c.position);
        std::vector<std::string> want;
        if (c.warned) want.push_back(kWarning);
        want.push_back("marker=A");
        EXPECT_EQ(host.events, want);
        EXPECT_EQ(Get(), c.after);
    }
}

TEST_F(RunMarker, CleanExitMarkNeverTruncates) {
    struct Case {
        std::string before;
        std::uint16_t position;
        std::string after;
    } cases[] = {
        {"A", 0, Mark('B', 1, "0")},
        {Mark('A', 2, "12"), 7, Mark('B', 1, "72")},
        {Mark('A', 1, "3"), 12, Mark('B', 2, "12")},
        {"A", 65535, Mark('B', 5, "65535")},
        {Mark('A', 5, "65535xyz"), 9, Mark('B', 1, "95535xyz")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Put(c.before);
        host.events.clear();
        WriteCleanExitMarker(folder.string(), c.position);
        EXPECT_EQ(Get(), c.after);
        EXPECT_EQ(host.events, std::vector<std::string>{"marker=B"});
    }
}

TEST_F(RunMarker, RunsCarryThePositionFromOneCleanExitToTheNextStart) {
    EXPECT_EQ(Start(folder), 0);
    WriteCleanExitMarker(folder.string(), 0);
    EXPECT_EQ(Get(), Mark('B', 1, "0"));
    EXPECT_EQ(Start(folder), 0);
    WriteCleanExitMarker(folder.string(), 7);
    host.events.clear();
    EXPECT_EQ(Start(folder), 7);
    EXPECT_EQ(Start(folder), 7); // the run before did not end cleanly
    EXPECT_EQ(host.events, (std::vector<std::string>{"marker=A", kWarning, "marker=A"}));
}

TEST_F(RunMarker, CheckingAloneLeavesTheMarkerAsFound) {
    for (const std::optional<std::string>& before :
         {std::optional<std::string>(), std::optional<std::string>(Mark('B', 1, "7")),
          std::optional<std::string>(Mark('A', 1, "3"))}) {
        SCOPED_TRACE(before.value_or("(missing)"));
        Put(before);
        CheckStartMarker(folder.string());
        EXPECT_EQ(Get(), before);
    }
}

// Hosted copies that run at once (one per monitor) share the marker: the first to show checks
// and marks it, the last to end marks the clean end, and a copy that never ended cleanly keeps
// the running mark for the next start to report, once.
TEST_F(RunMarker, HostedCopiesMarkTheRunAsOneSaver) {
    struct Case {
        const char* name;
        std::string before;
        std::uint32_t leftOver; // the count a lock file kept from an earlier run
        const char* steps;      // +x: x shows, -x: x ends cleanly, !x: x is killed
        int warnings;           // while the copies run
        char after;             // the state byte once they have all gone
    } cases[] = {
        {"two copies end cleanly", Mark('B', 1, "5"), 0, "+a +b -a -b", 0, 'B'},
        {"three copies end cleanly in another order", Mark('B', 1, "5"), 0, "+a +b +c -b -c -a", 0,
         'B'},
        {"the first of two is killed", Mark('B', 1, "5"), 0, "+a +b !a -b", 0, 'A'},
        {"the last of three is killed", Mark('B', 1, "5"), 0, "+a +b +c -a -b !c", 0, 'A'},
        {"the middle one of three is killed", Mark('B', 1, "5"), 0, "+a +b +c !b -a -c", 0, 'A'},
        {"an unclean run before is reported by the first copy only", Mark('A', 1, "5"), 0,
         "+a +b +c -a -b -c", 1, 'B'},
        {"copies one after another", Mark('B', 1, "5"), 0, "+a -a +b -b", 0, 'B'},
        {"a copy shows as the other ends", Mark('B', 1, "5"), 0, "+a +b -a -b +c -c", 0, 'B'},
        {"a count left by killed copies", Mark('A', 1, "5"), 2, "+a +b -b -a", 1, 'B'},
    };
    const std::string warning = kWarning;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.before);
        host.stored = CopiesRecord{false, c.leftOver};
        host.joined = 0;
        host.events.clear();
        for (const char* step = c.steps; *step != '\0'; step += step[2] == ' ' ? 3 : 2) {
            host.callerJoined = step[0] != '+';
            if (step[0] == '+') {
                EXPECT_EQ(JoinCopiesMarker(folder.string()), 5);
            } else if (step[0] == '-') {
                RunMarkerHold = MarkerHold::Copy; // the copy step[1], as its own process holds it
                WriteCleanExitMarker(folder.string(), 5);
                EXPECT_EQ(RunMarkerHold, MarkerHold::Apart);
                WriteCleanExitMarker(folder.string(), 9); // once ended, a copy writes no more
                --host.joined;
            } else {
                --host.joined;
            }
        }
        EXPECT_EQ(std::count(host.events.begin(), host.events.end(), warning), c.warnings);
        // Only a first copy marks the start.
        EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "marker=A"),
                  std::count(host.events.begin(), host.events.end(), "copies=first"));
        ASSERT_TRUE(Get().has_value());
        EXPECT_EQ(Get()->substr(0, 3), Mark(c.after, 1, "5"));
        host.events.clear();
        ResetRunMarker();
        Start(folder);
        EXPECT_EQ(std::count(host.events.begin(), host.events.end(), warning),
                  c.after == 'A' ? 1 : 0);
    }
}

TEST_F(RunMarker, UnwritablePlacesAreLeftAlone) {
    WriteCleanExitMarker(folder.string(), 3); // no marker: none is made at exit
    EXPECT_EQ(Get(), std::nullopt);
    EXPECT_TRUE(host.events.empty());
    EXPECT_FALSE(FilesUnkept()) << "a marker that is gone at exit is no fault";
    const std::string missing = (folder / "no-such-folder").string();
    EXPECT_EQ(Start(missing), 0);
    WriteCleanExitMarker(missing, 3);
    // The marker cannot be made: reported once (the run's exit code is then 1), nothing made.
    EXPECT_EQ(host.events, std::vector<std::string>{"file=unkept"});
    EXPECT_TRUE(FilesUnkept());
    EXPECT_FALSE(fs::exists(missing));
    ResetFileFaults();
}

} // namespace
} // namespace vunt
