// The window procedure's decision table: each input message in each exit state, with and
// without a password and a playlist, and what it leads to.
#include "shell_fake_host.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vunt {
namespace {

struct WindowCase {
    const char* name;
    std::uint8_t phase;
    bool closingStarted, blankByTime;
    const char* password;
    bool playlist, keyLatch;
    std::uint8_t moves; // MouseMoveCount before
    Message message;
    const char* typed; // what the prompt gets (Enter after it); null: no prompt expected
    std::uint8_t wantPhase;
    bool wantClosingStarted, wantBlankByTime, wantClosePosted, wantQuit;
    int wantErrors;
    int wantMoves; // -1: not checked
    bool wantLatch;
};

constexpr Message Key(std::uint32_t code) { return {MessageType::KeyDown, code}; }
constexpr Message Move{MessageType::MouseMove};
constexpr Message Click{MessageType::LeftButton, 1};

const WindowCase kCases[] = {
    // name, phase, CS, BBT, password, playlist, latch, moves, message, typed,
    //   -> phase, CS, BBT, close, quit, errors, moves, latch
    {"key ends", Running, false, false, "", false, false, 0, Key('X'), nullptr,
     Closing, true, false, false, false, 0, 51, false},
    {"click ends in Opening", Opening, false, false, "", false, false, 0, Click, nullptr,
     Closing, true, false, false, false, 0, 51, false},
    {"first move ignored", Running, false, false, "", false, false, 0, Move, nullptr,
     Running, false, false, false, false, 0, 1, false},
    {"50th move ignored", Running, false, false, "", false, false, 49, Move, nullptr,
     Running, false, false, false, false, 0, 50, false},
    {"51st move ends", FadeIn, false, false, "", false, false, 50, Move, nullptr,
     Closing, true, false, false, false, 0, 51, false},
    {"right password", Running, false, false, "pw", false, false, 0, Key('X'), "pw",
     Closing, true, false, false, false, 0, 0, false},
    {"wrong case rejected", Running, false, false, "pw", false, false, 0, Key('X'), "PW",
     Running, false, false, false, false, 1, 0, false},
    {"N with playlist", Running, false, false, "", true, false, 0, Key('N'), nullptr,
     Running, false, false, false, false, 0, 0, true},
    {"V with playlist", Running, false, false, "", true, false, 0, Key('V'), nullptr,
     Running, false, false, false, false, 0, 0, false},
    {"latch holds clicks", Running, false, false, "", true, true, 0, Click, nullptr,
     Running, false, false, false, false, 0, 0, true},
    {"N without playlist ends", Running, false, false, "", false, false, 0, Key('N'), nullptr,
     Closing, true, false, false, false, 0, 51, false},
    {"key up frees latch", Running, false, false, "", true, true, 0, {MessageType::KeyUp, 'N'},
     nullptr, Running, false, false, false, false, 0, 0, false},
    {"input during closing ignored", Closing, true, false, "", false, false, 0, Key('X'), nullptr,
     Closing, true, false, false, false, 0, 51, false},
    {"blank, no password: exit", Blank, true, true, "", false, false, 0, Key('X'), nullptr,
     Closing, true, false, true, false, 0, 51, false},
    {"blank, right password", Blank, true, true, "pw", false, false, 0, Key('X'), "pw",
     Closing, true, false, false, false, 0, 0, false},
    {"blank, wrong password", Blank, true, true, "pw", false, false, 0, Key('X'), "no",
     Blank, true, true, false, false, 1, 0, false},
    {"deactivate shuts down", Running, false, false, "", false, false, 0,
     {MessageType::Deactivate}, nullptr, Running, false, false, false, true, 0, 0, false},
    {"close shuts down", Running, false, false, "", false, false, 0, {MessageType::Close},
     nullptr, Running, false, false, false, true, 0, 0, false},
};

class WindowProcedureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("vunt-window-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        SetHost(nullptr);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(WindowProcedureTest, DecisionTable) {
    for (const WindowCase& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        ResetSaverState();
        SetHost(&host);
        SetUpDisplay();
        Shell.ProgramFolder = folder.string();
        Shell.Password = c.password;
        Shell.PassTime = 100000; // a test that forgets to type ends by the time limit
        WindowCreated();
        Saver.SaverPhase = c.phase;
        Saver.ClosingStarted = c.closingStarted;
        Saver.BlankByTime = c.blankByTime;
        Music.MusicEntry = c.playlist ? "/music/a.mid" : "default";
        Input.KeyLatch = c.keyLatch;
        Input.MouseMoveCount = c.moves;
        if (c.typed != nullptr) host.Type(c.typed);

        WindowProcedure(c.message);

        EXPECT_EQ(Saver.SaverPhase, c.wantPhase);
        EXPECT_EQ(Saver.ClosingStarted, c.wantClosingStarted);
        EXPECT_EQ(Saver.BlankByTime, c.wantBlankByTime);
        const bool closePosted = !Shell.Posted.empty() && Shell.Posted.front() == MessageType::Close;
        EXPECT_EQ(closePosted, c.wantClosePosted);
        EXPECT_EQ(Shell.QuitPosted, c.wantQuit);
        EXPECT_EQ(Overlay.PassErrorCount, c.wantErrors);
        if (c.wantMoves >= 0) {
            EXPECT_EQ(Input.MouseMoveCount, c.wantMoves);
        }
        EXPECT_EQ(Input.KeyLatch, c.wantLatch);
        const bool prompted = std::find(host.events.begin(), host.events.end(), "prompt=open") !=
                              host.events.end();
        EXPECT_EQ(prompted, c.typed != nullptr);
        EXPECT_TRUE(host.messages.empty()) << "the prompt left input unread";
        Shutdown();
    }
}

TEST_F(WindowProcedureTest, PromptTimesOutAndEscapeDoesNothing) {
    FakeHost host;
    ResetSaverState();
    SetHost(&host);
    SetUpDisplay();
    Shell.Password = "pw";
    Shell.PassTime = 5000;
    WindowCreated();
    Saver.SaverPhase = Running;
    host.messages.push_back({MessageType::KeyDown, 0x1B});
    const std::uint32_t opened = host.clock;
    WindowProcedure(Key('X'));
    EXPECT_EQ(host.clock - opened, 5000u);
    EXPECT_EQ(Saver.SaverPhase, Running);
    EXPECT_EQ(Overlay.PassErrorCount, 1);
    EXPECT_EQ(host.events.back(), "prompt=timeout");
    EXPECT_EQ(PromptTimeText(), "EnterTime =  [5000]");
    Shell.PassTime = 0;
    EXPECT_EQ(PromptTimeText(), "Time is Free");
}

TEST_F(WindowProcedureTest, ShutdownTwiceReleasesOnce) {
    FakeHost host;
    ResetSaverState();
    SetHost(&host);
    SetUpDisplay();
    Shutdown();
    EXPECT_TRUE(Shell.QuitPosted);
    EXPECT_FALSE(Display.PrimarySurface);
    Shutdown();
    EXPECT_FALSE(Display.Ready);
}

} // namespace
} // namespace vunt
