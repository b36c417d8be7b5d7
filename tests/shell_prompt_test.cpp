// The password prompt as drawn over the frame on screen: the box, the label, the time line and
// the masked field.
#include "shell_fake_host.h"

#include "display/Blit.h"
#include "pictures/PictureLoad.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

namespace vunt {
namespace {

TEST(PasswordPromptTest, DrawsOverTheFrameWithMaskedTyping) {
    FakeHost host;
    ResetProcessState();
    SetHost(&host);
    SetUpDisplay();
    LoadBitmapResource(Display.BackPictureSurface, 107);
    BlitFast(Display.PrimarySurface.get(), 0, 0, 320, 240, Display.BackPictureSurface.get(), 0, 0,
             CopyAll);
    Shell.Password = "pw";
    Shell.PassTime = 5000;
    WindowCreated();
    host.messages = {{MessageType::Char, 's'},
                     {MessageType::Char, 'e'},
                     {MessageType::Char, 'c'},
                     {MessageType::KeyDown, 0x08},
                     {MessageType::Char, 'x'}};
    // The prompt presents after each change; the frame is taken when the time runs out.
    RunPasswordPrompt();
    EXPECT_EQ(host.events.back(), "prompt=timeout");
    EXPECT_EQ(Overlay.PassErrorCount, 1);
    Prompt.Under = MakeSurface(320, 240);
    *Prompt.Under = *Display.PrimarySurface;
    Prompt.Typed = "sex";
    DrawPasswordPrompt();
    ExpectMatchesGolden(*Display.PrimarySurface, "shell_password_prompt", Display.Layout);
    Prompt.Under.reset();
    Shutdown();
    SetHost(nullptr);
}

} // namespace
} // namespace vunt
