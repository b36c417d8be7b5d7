// The run marker "xcheck.ch": the start mark, the warning, the clean-exit mark, no truncation.
#include "platform/NullPlatform.h"
#include "shell/RunMarker.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;

// Records message boxes and trace events.
struct MarkerHost : NullPlatform {
    std::vector<std::string> events;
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
        EXPECT_EQ(StartRunMarker(folder.string()), c.position);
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
    EXPECT_EQ(StartRunMarker(folder.string()), 0);
    WriteCleanExitMarker(folder.string(), 0);
    EXPECT_EQ(Get(), Mark('B', 1, "0"));
    EXPECT_EQ(StartRunMarker(folder.string()), 0);
    WriteCleanExitMarker(folder.string(), 7);
    host.events.clear();
    EXPECT_EQ(StartRunMarker(folder.string()), 7);
    EXPECT_EQ(StartRunMarker(folder.string()), 7); // the run before did not end cleanly
    EXPECT_EQ(host.events, (std::vector<std::string>{"marker=A", kWarning, "marker=A"}));
}

TEST_F(RunMarker, UnwritablePlacesAreLeftAlone) {
    WriteCleanExitMarker(folder.string(), 3); // no marker: none is made at exit
    EXPECT_EQ(Get(), std::nullopt);
    const std::string missing = (folder / "no-such-folder").string();
    EXPECT_EQ(StartRunMarker(missing), 0);
    WriteCleanExitMarker(missing, 3);
    EXPECT_TRUE(host.events.empty());
    EXPECT_FALSE(fs::exists(missing));
}

} // namespace
} // namespace vunt
