// The window procedure's decision table: each input message in each exit state, with and
// without a password and a playlist, and what it leads to.
#include "shell_fake_host.h"
#include "sound/Playlist.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vunt {
namespace {

using enum RunPhase;

struct WindowCase {
    const char* name;
    RunPhase phase;
    bool closingStarted, blankByTime;
    const char* password;
    bool playlist, keyLatch;
    std::uint8_t moves; // MouseMoveCount before
    Message message;
    const char* typed; // what the prompt gets (Enter after it); null: no prompt expected
    RunPhase wantPhase;
    bool wantClosingStarted, wantBlankByTime, wantClosePosted, wantQuit;
    int wantErrors;
    int wantMoves; // -1: not checked
    bool wantLatch;
};

constexpr Message Key(std::uint32_t code) {
    return {MessageType::KeyDown, code};
}
constexpr Message Move{MessageType::MouseMove};
constexpr Message Click{MessageType::LeftButton, 1};
constexpr Message KeyUp{MessageType::KeyUp, 'N'};
constexpr Message Deact{MessageType::Deactivate};
constexpr Message CloseMsg{MessageType::Close};

// clang-format off
const WindowCase kCases[] = {
    // name                           phase    CS BBT pass  list latch moves message      typed
    //                                -> phase  CS BBT close quit errors moves latch
    {"key ends",                      Running, 0, 0, "",   0, 0, 0,  Key('X'), nullptr, Closing, 1, 0, 0, 0, 0, 51, 0},
    {"click ends in Opening",         Opening, 0, 0, "",   0, 0, 0,  Click,    nullptr, Closing, 1, 0, 0, 0, 0, 51, 0},
    {"first move ignored",            Running, 0, 0, "",   0, 0, 0,  Move,     nullptr, Running, 0, 0, 0, 0, 0, 1,  0},
    {"50th move ignored",             Running, 0, 0, "",   0, 0, 49, Move,     nullptr, Running, 0, 0, 0, 0, 0, 50, 0},
    {"51st move ends",                FadeIn,  0, 0, "",   0, 0, 50, Move,     nullptr, Closing, 1, 0, 0, 0, 0, 51, 0},
    {"right password",                Running, 0, 0, "pw", 0, 0, 0,  Key('X'), "pw",    Closing, 1, 0, 0, 0, 0, 0,  0},
    {"wrong case rejected",           Running, 0, 0, "pw", 0, 0, 0,  Key('X'), "PW",    Running, 0, 0, 0, 0, 1, 0,  0},
    {"N with playlist",               Running, 0, 0, "",   1, 0, 0,  Key('N'), nullptr, Running, 0, 0, 0, 0, 0, 0,  1},
    {"V with playlist",               Running, 0, 0, "",   1, 0, 0,  Key('V'), nullptr, Running, 0, 0, 0, 0, 0, 0,  0},
    {"latch holds clicks",            Running, 0, 0, "",   1, 1, 0,  Click,    nullptr, Running, 0, 0, 0, 0, 0, 0,  1},
    {"N without playlist ends",       Running, 0, 0, "",   0, 0, 0,  Key('N'), nullptr, Closing, 1, 0, 0, 0, 0, 51, 0},
    {"key up frees latch",            Running, 0, 0, "",   1, 1, 0,  KeyUp,    nullptr, Running, 0, 0, 0, 0, 0, 0,  0},
    {"input during closing ignored",  Closing, 1, 0, "",   0, 0, 0,  Key('X'), nullptr, Closing, 1, 0, 0, 0, 0, 51, 0},
    {"blank, no password: exit",      Blank,   1, 1, "",   0, 0, 0,  Key('X'), nullptr, Closing, 1, 0, 1, 0, 0, 51, 0},
    {"blank, right password",         Blank,   1, 1, "pw", 0, 0, 0,  Key('X'), "pw",    Closing, 1, 0, 0, 0, 0, 0,  0},
    {"blank, wrong password",         Blank,   1, 1, "pw", 0, 0, 0,  Key('X'), "no",    Blank,   1, 1, 0, 0, 1, 0,  0},
    {"deactivate shuts down",         Running, 0, 0, "",   0, 0, 0,  Deact,    nullptr, Running, 0, 0, 0, 1, 0, 0,  0},
    {"close shuts down",              Running, 0, 0, "",   0, 0, 0,  CloseMsg, nullptr, Running, 0, 0, 0, 1, 0, 0,  0},
};
// clang-format on

class WindowProcedureTest : public ::testing::Test {
  protected:
    void SetUp() override { folder = FreshTestFolder("vunt-window"); }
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
        ResetProcessState();
        SetHost(&host);
        SetUpDisplay();
        Program.Folder = folder.string();
        Shell.Password = c.password;
        Shell.PassTime = 100000; // a test that forgets to type ends by the time limit
        WindowCreated();
        Saver.SaverPhase = c.phase;
        Saver.ClosingStarted = c.closingStarted;
        Saver.BlankByTime = c.blankByTime;
        Playlist.PlaylistOpen = c.playlist;
        Input.KeyLatch = c.keyLatch;
        Input.MouseMoveCount = c.moves;
        if (c.typed != nullptr) host.Type(c.typed);

        WindowProcedure(c.message);

        EXPECT_EQ(Saver.SaverPhase, c.wantPhase);
        EXPECT_EQ(Saver.ClosingStarted, c.wantClosingStarted);
        EXPECT_EQ(Saver.BlankByTime, c.wantBlankByTime);
        const bool closePosted =
            !Shell.Posted.empty() && Shell.Posted.front() == MessageType::Close;
        EXPECT_EQ(closePosted, c.wantClosePosted);
        EXPECT_EQ(Shell.QuitPosted, c.wantQuit);
        EXPECT_EQ(Overlay.PassErrorCount, c.wantErrors);
        if (c.wantMoves >= 0) {
            EXPECT_EQ(Input.MouseMoveCount, c.wantMoves);
        }
        EXPECT_EQ(Input.KeyLatch, c.wantLatch);
        const bool prompted =
            std::find(host.events.begin(), host.events.end(), "prompt=open") != host.events.end();
        EXPECT_EQ(prompted, c.typed != nullptr);
        EXPECT_TRUE(host.messages.empty()) << "the prompt left input unread";
        Shutdown();
    }
}

TEST_F(WindowProcedureTest, PromptTimesOutAndEscapeDoesNothing) {
    FakeHost host;
    ResetProcessState();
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

// V and N, then the end of the piece: V plays the entry before (the first entry again on the
// first); keys while the end notice of a piece they stopped is on its way start nothing more, and
// the one notice starts the entry they chose.
TEST_F(WindowProcedureTest, MusicKeysThenTheEndOfThePiece) {
    const struct {
        std::uint16_t playing;
        const char* keys;
        bool sounding;              // a piece plays: the keys stop it, its notice is on its way
        std::uint16_t wantPosition; // the entry that plays after the keys and the end notice
    } cases[] = {{2, "V", false, 1}, {1, "V", false, 0}, {0, "V", false, 0}, {0, "N", true, 1},
                 {0, "NN", true, 1}, {2, "NV", true, 1}, {1, "VN", true, 0}, {2, "VV", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " on " + std::to_string(c.playing));
        FakeHost host;
        ResetProcessState();
        SetHost(&host);
        const std::vector<std::string> entries = {"/m/a.mid", "/m/b.mid", "/m/c.mid"};
        SetPlaylistText("/m/a.mid\n/m/b.mid\n/m/c.mid\n", "/m");
        PositionPlaylist(c.playing);
        Music.PlaylistPosition = c.playing;
        Music.MusicEntry = entries[c.playing];
        Music.PlayBackMusic = Music.MusicPlaying = c.sounding;
        for (const char* key = c.keys; *key != '\0'; ++key) {
            WindowProcedure(Key(static_cast<std::uint32_t>(*key)));
            WindowProcedure(KeyUp);
        }
        WindowProcedure({MessageType::MusicEnd});
        EXPECT_EQ(Music.PlaylistPosition, c.wantPosition);
        EXPECT_EQ(Music.MusicEntry, entries[c.wantPosition]);
        WindowProcedure({MessageType::MusicEnd});
        EXPECT_EQ(Music.PlaylistPosition, c.wantPosition + 1);
    }
}

TEST_F(WindowProcedureTest, ShutdownTwiceReleasesOnce) {
    FakeHost host;
    ResetProcessState();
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
