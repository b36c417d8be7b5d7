// The password prompt: drawn inside the saver's screen with the glyph strip, with its own modal
// loop; Enter submits, Escape does nothing, PassTime limits the wait.
#pragma once

#include "display/Surface.h"
#include "platform/Platform.h"

#include <cstdint>
#include <string>

namespace vunt {

enum class PromptOutcome : std::uint8_t { Pending, Accepted, Rejected, Timeout, Closed };

// Lifetime: one opening of the prompt (Open from RunPasswordPrompt's start to its end).
struct PasswordPromptState {
    bool Open = false;
    std::uint32_t PasswordPromptStart = 0; // ms clock when the prompt opened
    std::string Typed;                     // at most 255 bytes
    bool Dirty = false;                    // the prompt must be drawn again
    SurfaceSlot Under;                     // the frame on screen when the prompt opened
};
extern PasswordPromptState Prompt;
void ResetPasswordPrompt();

// Opens the prompt and returns when it closes. Accepted sets Input.PasswordAccepted to 1;
// a wrong password or the time limit counts one more Overlay.PassErrorCount; both set
// Input.MouseMoveCount to 0. Loss of activation or a close ends it with no result and is
// handled by the window afterwards.
void RunPasswordPrompt();
// One message of the prompt's loop.
PromptOutcome PromptMessage(const Message& message);
// The time line: "EnterTime =  [%d]" with PassTime, or "Time is Free".
std::string PromptTimeText();
// Draws the prompt over the frame it opened on and presents it.
void DrawPasswordPrompt();

} // namespace vunt
