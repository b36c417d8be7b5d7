// Message boxes: the desktop's before the window, the in-screen one with its loop afterwards.
#include "shell_fake_host.h"

#include "backends/headless/HeadlessPlatform.h"
#include "backends/headless/Script.h"
#include "display/Blit.h"
#include "pictures/PictureLoad.h"
#include "shell/MessageBox.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vunt {
namespace {

// Keeps each desktop box as "caption: text", so a test can tell whether a message went to the
// desktop or was drawn in the screen.
class BoxHost : public FakeHost {
  public:
    std::vector<std::string> desktopBoxes;
    std::vector<bool> modal;
    void DesktopMessageBox(const std::string& text, const std::string& caption) override {
        desktopBoxes.push_back(caption + ": " + text);
    }
};

// Records the modal loop opening and closing.
struct LoopHooks : ModalLoopHooks {
    std::vector<bool> modal;
    void ModalLoop(bool open) override { modal.push_back(open); }
};

// Sets up a display with a picture as the current frame and an open window, the state in which
// ShowMessageBox draws its own box and runs its own loop.
class MessageBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProcessState();
        SetHost(&host);
        SetModalLoopHooks(&hooks);
        SetUpDisplay();
        // The frame needs real content: on a blank screen, a box that failed to restore what it
        // covered could go unnoticed.
        LoadBitmapResource(Display.BackPictureSurface, 107);
        BlitFast(Display.PrimarySurface.get(), 0, 0, 320, 240, Display.BackPictureSurface.get(), 0,
                 0, CopyAll);
        Shell.WindowOpen = true;
    }
    void TearDown() override {
        // Shut down while the host and the hooks are still installed, and only then clear the
        // pointers to this fixture's members.
        Shutdown();
        SetModalLoopHooks(nullptr);
        SetHost(nullptr);
    }
    BoxHost host;
    LoopHooks hooks;
};

TEST_F(MessageBoxTest, BeforeTheWindowTheDesktopShowsIt) {
    // This flag picks the path: without a window the text goes to the host's desktop box, with no
    // frame presented and no modal loop opened.
    Shell.WindowOpen = false;
    ShowMessageBox("ShutDownFailer CheckYourSystem", "Error!!");
    EXPECT_EQ(host.desktopBoxes,
              std::vector<std::string>{"Error!!: ShutDownFailer CheckYourSystem"});
    EXPECT_EQ(host.presents, 0);
    EXPECT_TRUE(hooks.modal.empty());
}

// Runs one box for each accepted answer. The messages queued ahead of it must be swallowed without
// ending the box, the button press included: a click counts on its release.
TEST_F(MessageBoxTest, AnsweredByEnterSpaceEscapeOrAClick) {
    const Message answers[] = {{MessageType::KeyDown, 0x0D},
                               {MessageType::KeyDown, 0x20},
                               {MessageType::KeyDown, 0x1B},
                               {MessageType::LeftButtonUp, 0}};
    // A copy from before the first box; every box must leave the surface with these pixels again.
    const Surface frame = *Display.PrimarySurface;
    for (const Message& answer : answers) {
        host.events.clear();
        host.messages = {{MessageType::MouseMove, 0},
                         {MessageType::KeyDown, 'A'},
                         {MessageType::RightButton, 0},
                         {MessageType::LeftButton, 0},
                         answer,
                         {MessageType::KeyDown, 'B'}};
        ShowMessageBox("Kein \"Bild\"", "Fehler");
        // Quotes inside the text are traced with a backslash, so the quoted value still has a
        // clear end.
        EXPECT_EQ(host.events,
                  std::vector<std::string>{"message=\"Kein \\\"Bild\\\"\" caption=\"Fehler\""});
        EXPECT_EQ(host.messages.size(), 1u) << "what follows the answer stays for the window";
        EXPECT_TRUE(Shell.Posted.empty());
        EXPECT_TRUE(host.desktopBoxes.empty());
        EXPECT_EQ(Display.PrimarySurface->pixels, frame.pixels) << "the frame comes back";
    }
    // One present for each of the four boxes, none for the ignored messages.
    EXPECT_EQ(host.presents, 4);
    // Each opening of the modal loop is followed by its closing before the next box begins.
    EXPECT_EQ(hooks.modal, (std::vector<bool>{true, false, true, false, true, false, true, false}));
}

TEST_F(MessageBoxTest, LossOfActivationOrACloseEndsItForTheWindow) {
    // These three end the box and are also put in Shell.Posted, because the window still has to
    // act on them. The 'A' before is dropped, and the Enter behind stays in the queue.
    for (MessageType type : {MessageType::Deactivate, MessageType::Close, MessageType::Terminate}) {
        Shell.Posted.clear();
        host.messages = {{MessageType::KeyDown, 'A'}, {type, 0}, {MessageType::KeyDown, 0x0D}};
        ShowMessageBox("x", "y");
        EXPECT_EQ(Shell.Posted, std::deque<MessageType>{type});
        EXPECT_EQ(host.messages.size(), 1u);
    }
}

TEST_F(MessageBoxTest, DrawnCentredOverTheFrameWithTheGlyphStrip) {
    // The glyph strip has to be loaded before the box is drawn, as its letters are copied from
    // there.
    LoadBitmapResource(Display.FontSurface, 106);
    DrawMessageBox(Display.PrimarySurface.get(), "ShutDownFailer CheckYourSystem",
                   "\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc Error!!");
    ExpectMatchesGolden(*Display.PrimarySurface, "shell_message_box", Display.Layout);
}

// A text the glyph strip cannot draw is rendered by the platform (here the headless backend's
// FreeType renderer with IPA Gothic): one of the touch sound's messages, the widest of them.
TEST(RenderedMessageBox, JapaneseTextIsDrawnInTheBox) {
    // Built by hand without the fixture, since this test needs the headless platform's text
    // renderer and not the fake host.
    ResetProcessState();
    HeadlessPlatform platform;
    SetHost(&platform);
    SetUpDisplay();
    LoadBitmapResource(Display.FontSurface, 106);
    LoadBitmapResource(Display.BackPictureSurface, 107);
    BlitFast(Display.PrimarySurface.get(), 0, 0, 320, 240, Display.BackPictureSurface.get(), 0, 0,
             CopyAll);
    const std::string text = "WAVE\xe5\xbd\xa2\xe5\xbc\x8f\xe3\x81\xae"
                             "RIFF\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab"
                             "\xe3\x81\xa7\xe3\x81\xaf\xe3\x81\xaa\xe3\x81\x8b"
                             "\xe3\x81\xa8\xe3\x81\xa7\xe3\x81\x99\xef\xbc\x81";
    // 8 Latin letters at 8 pixels and 15 wide characters at 16 give 64 + 240 = 304 pixels, which
    // nearly fills the 320-pixel screen.
    EXPECT_EQ(TextWidth(text, 36), 8 * 8 + 15 * 16) << "half-width Latin, full-width kana";
    DrawMessageBox(Display.PrimarySurface.get(), text, "DirectSound");
    ExpectMatchesGolden(*Display.PrimarySurface, "shell_message_box_japanese", Display.Layout);
    // Release the display before the host is cleared, and clear the host before the local platform
    // goes out of scope.
    ReleaseDisplay();
    SetHost(nullptr);
}

// A headless run's box is recorded and answered at once: the script's events stay for the show.
TEST(HeadlessMessageBox, RecordedAndAnsweredAtOnce) {
    struct Case {
        const char* script;
        std::size_t eventsLeft;
    };
    // A click and an Enter would both answer a box in a windowed run; here they must still be
    // waiting afterwards. The empty script shows that the box ends without any input.
    for (const Case& c : {Case{"1 click\n", 1}, Case{"1 key Enter\n", 1}, Case{"", 0}}) {
        ResetProcessState();
        std::vector<ScriptEvent> script;
        std::string error;
        ASSERT_TRUE(ParseScript(c.script, script, error)) << error;
        std::FILE* trace = std::tmpfile();
        HeadlessPlatform platform(HeadlessOptions{}, script, DesktopImage{}, trace);
        SetHost(&platform);
        // The headless platform serves as the modal loop's hooks too, so both pointers must be
        // cleared at the end of each round, before this local object is destroyed.
        SetModalLoopHooks(&platform);
        SetUpDisplay();
        Shell.WindowOpen = true;
        ShowMessageBox("ShutDownFailer CheckYourSystem", "Error!!");
        platform.TraceRunEnd("Running");
        // The trace was just written through the same stream, so it must be moved back to the
        // start before it can be read.
        std::rewind(trace);
        char line[512] = {};
        std::string all;
        while (std::fgets(line, sizeof line, trace) != nullptr) all += line;
        std::fclose(trace);
        EXPECT_NE(all.find("message=\"ShutDownFailer CheckYourSystem\" caption=\"Error!!\""),
                  std::string::npos)
            << all;
        EXPECT_TRUE(Shell.Posted.empty()) << c.script;
        std::size_t left = 0;
        for (Message m; platform.PollMessage(m);) ++left;
        // A lower bound, because one script line may yield more than one message.
        EXPECT_GE(left, c.eventsLeft) << c.script;
        Shutdown();
        SetModalLoopHooks(nullptr);
        SetHost(nullptr);
    }
}

} // namespace
} // namespace vunt
