// The binary in headless mode with --effect: only the chosen effects start, with their lengths,
// the settings file stays as it was, and an unknown name ends the run at once.
#include "common/FileIo.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;

// The file's bytes as text; empty when it cannot be read.
std::string ReadText(const fs::path& path) {
    std::vector<std::uint8_t> bytes;
    ReadWholeFile(path.string(), std::size_t{1} << 28, bytes);
    return {bytes.begin(), bytes.end()};
}

struct EffectEvent {
    int frame;
    std::string value; // NAME+ or NAME-
};

class EffectRun : public ::testing::Test {
  protected:
    void SetUp() override {
        root = FreshTestFolder("vunt-e2e-effects");
        fs::create_directories(root / "run");
        // The binary is started through the shell and inherits the environment, so this has to be
        // set before Run.
        setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    }
    void TearDown() override {
        // After a failure the folder stays, with the trace and the error output to look at.
        if (!HasFailure()) fs::remove_all(root);
    }

    // Returns the exit code, or -1 when the process did not exit normally. The shell reads the
    // paths unquoted, so the test folder's path must have no blanks. Each run replaces stderr.txt.
    int Run(const std::string& arguments) {
        const std::string command = std::string(VUNT_BINARY_DIR) + "/vunt-screensaver --headless " +
                                    "--home " + (root / "home").string() + " --trace " +
                                    (root / "trace.txt").string() + " " + arguments + " 2>" +
                                    (root / "stderr.txt").string();
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Reads the trace of the last run. The first word of a line holds the frame number after six
    // characters. A line can carry several effect events, and they all get that frame.
    std::vector<EffectEvent> Events() const {
        std::vector<EffectEvent> events;
        std::istringstream lines(ReadText(root / "trace.txt"));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string word;
            words >> word;
            const int frame = std::atoi(word.c_str() + 6);
            while (words >> word)
                if (word.rfind("effect=", 0) == 0) events.push_back({frame, word.substr(7)});
        }
        return events;
    }

    fs::path root;
};

TEST_F(EffectRun, OnlyTheChosenEffectsRunWithTheirLengths) {
    // This run creates the settings file, whose bytes are then compared after the run with
    // --effect.
    ASSERT_EQ(Run("--frames 10 --seed 3"), 0);
    const std::string settings = ReadText(root / "home" / "VuntScreenSaver.ini");
    ASSERT_FALSE(settings.empty());
    ASSERT_EQ(Run("--frames 1500 --seed 3 --effect Partition2 --effect GURUGURU"), 0);
    EXPECT_EQ(ReadText(root / "home" / "VuntScreenSaver.ini"), settings);
    const std::set<std::string> chosen = {"Partition2", "GURUGURU"};
    std::map<std::string, int> started, runs;
    for (const EffectEvent& e : Events()) {
        const std::string name = e.value.substr(0, e.value.size() - 1);
        ASSERT_TRUE(chosen.count(name)) << e.value << " at frame " << e.frame;
        EXPECT_GE(e.frame, 257) << "effects run from the first FadeIn frame";
        // A start is stored under the effect's name until its end arrives: a start at 300 and an
        // end at 426 give a length of 126. A missing start would count as frame 0 and give a wrong
        // length.
        if (e.value.back() == '+') {
            started[name] = e.frame;
            continue;
        }
        const int length = e.frame - started[name];
        ++runs[name];
        if (name == "GURUGURU")
            EXPECT_EQ(length, 126);
        else
            EXPECT_TRUE(length == 32 || length == 63) << "Partition2 lasts " << length;
    }
    // Without these lower bounds the test would pass on a trace with no effects, because the loop
    // would check nothing.
    EXPECT_GE(runs["Partition2"], 5);
    EXPECT_GE(runs["GURUGURU"], 3);
}

TEST_F(EffectRun, UnknownEffectNameEndsWithCodeTwo) {
    EXPECT_EQ(Run("--frames 10 --effect Spread"), 2);
    EXPECT_NE(ReadText(root / "stderr.txt").find("--effect"), std::string::npos);
    // The name is refused before the program folder gets its settings file.
    EXPECT_FALSE(fs::exists(root / "home" / "VuntScreenSaver.ini"));
}

} // namespace
} // namespace vunt
