// The saver window's procedure: input turned into the exit (behind the password prompt), the
// music keys, the music end notice, loss of activation and window destruction.
#pragma once

#include "platform/Platform.h"

#include <cstdint>

namespace vunt {

// Lifetime: the whole process; PasswordAccepted is set at window creation.
struct InputState {
    std::uint8_t PasswordAccepted = 0;
    std::uint8_t MouseMoveCount = 0; // moves counted toward the exit
    bool KeyLatch = false;           // a music key is held down
};
extern InputState Input;
void ResetInput();

// Window creation: the password flag starts accepted.
void WindowCreated();
// Handles one message of the saver window.
void WindowProcedure(const Message& message);
// What a modal loop (password prompt, message box) does with a message that is not its own.
enum class ModalPassOn : std::uint8_t { NotPassed, Handled, EndsLoop };
// The music's end goes to the window procedure at once; loss of activation, a close or a
// termination ends the loop and is posted for the window procedure afterwards.
ModalPassOn PassOnModalMessage(const Message& message);
// The six input messages: music keys, the mouse-move allowance, the first and second exit
// requests.
void HandleInput(const Message& message);

} // namespace vunt
