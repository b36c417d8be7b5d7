// Mode selection from the command line, the single instance, and a display that cannot be set up.
#include "shell_fake_host.h"

#include "common/Hosting.h"
#include "shell/Entry.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vunt {
namespace {

// Runs SaverEntry against a FakeHost whose display fails to open, so saver mode returns at once
// and each test can read what start-up did from the host's counters, the process state and the
// files in a fresh folder.
class EntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessState();
        folder = FreshTestFolder("vunt-entry");
        host.folder = folder.string();
        host.displayWorks = false; // saver mode ends right after trying to open the display
        SetHost(&host);
    }
    void TearDown() override {
        // The global host pointer refers to a member of this fixture, so it has to be cleared
        // before the fixture is destroyed.
        SetHost(nullptr);
        std::filesystem::remove_all(folder);
    }
    FakeHost host;
    std::filesystem::path folder;
};

TEST_F(EntryTest, SecondCharacterSelectsTheMode) {
    // Case matters for p but not for s: "/P" opens the setup dialog while "-S" starts the saver.
    // An empty line, or one whose second character is no known mode, also leads to setup.
    const struct {
        const char* line;
        bool saver, setup;
    } cases[] = {
        {"/s", true, false},       {"-S", true, false}, {"/S 1234", true, false},
        {"/p 1234", false, false}, {"/P", false, true}, {"/a", false, true},
        {"/a:1234", false, true},  {"", false, true},   {"s", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The host is shared by all cases, so its counters must return to 0 before each one.
        host.windowsOpened = host.setupDialogs = 0;
        // A saver case ends with the quit flag set; without a reset the next case would start in
        // that state.
        ResetProcessState();
        const int code = SaverEntry(c.line);
        EXPECT_EQ(host.windowsOpened, c.saver ? 1 : 0);
        EXPECT_EQ(host.setupDialogs, c.setup ? 1 : 0);
        EXPECT_EQ(code, c.saver ? 1 : 0); // 1: the display could not be set up
    }
}

// When the lock is taken the entry returns 0 before it opens a window, traces an event or creates
// the run marker.
TEST_F(EntryTest, AnotherInstanceEndsAtOnceSilently) {
    host.lockFree = false;
    EXPECT_EQ(SaverEntry("/s"), 0);
    EXPECT_EQ(host.windowsOpened, 0);
    EXPECT_TRUE(host.events.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "xcheck.ch"));
}

TEST_F(EntryTest, DisplayFailureEndsInOrderWithCodeOne) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SaverEntry("/s"), 1);
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("display"), std::string::npos);
    EXPECT_TRUE(Shell.QuitPosted);
    EXPECT_FALSE(Shell.InstanceLocked);
    EXPECT_FALSE(Shell.SettingsFile.open);
    // The settings file is there at its full 113 bytes although the display failed: start-up had
    // dealt with it by then.
    EXPECT_EQ(std::filesystem::file_size(folder / "VuntScreenSaver.ini"), 113u);
}

// A start that never showed the saver leaves the run marker as it found it, hosted or not.
TEST_F(EntryTest, AStartThatNeverShowedLeavesTheMarker) {
    for (const bool hosted : {false, true}) {
        // An empty string stands for no marker file. The literals are split after \x01 because a
        // hex escape takes in every hex digit that follows, so "\x017" would be a single
        // character.
        for (const char* before : {"",
                                   "B\x01"
                                   "7",
                                   "A\x01"
                                   "3"}) {
            SCOPED_TRACE(std::string(hosted ? "hosted " : "") + before);
            ResetProcessState();
            Hosting.Hosted = hosted;
            // Removes the marker of the previous round, so that the first case really starts
            // without a file.
            std::filesystem::remove(folder / "xcheck.ch");
            if (before[0] != '\0') std::ofstream(folder / "xcheck.ch") << before;
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(SaverEntry("/s"), 1);
            ::testing::internal::GetCapturedStderr();
            if (before[0] == '\0') {
                EXPECT_FALSE(std::filesystem::exists(folder / "xcheck.ch"));
            } else {
                std::ifstream in(folder / "xcheck.ch");
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
            }
        }
    }
}

} // namespace
} // namespace vunt
