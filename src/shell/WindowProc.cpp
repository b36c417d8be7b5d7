// The window procedure and its input handling, in the order of the exit decision.
#include "shell/WindowProc.h"

#include "common/Hosting.h"
#include "common/RunPhase.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Gamma.h"
#include "effects/SongTitle.h"
#include "shell/Closing.h"
#include "shell/PasswordPrompt.h"
#include "shell/Shell.h"
#include "sound/Music.h"

namespace vunt {

InputState Input;

void ResetInput() {
    Input = InputState{};
}

namespace {

constexpr int kMouseMoveAllowance = 50;

// True when the message was taken as a music key (or ignored while one is held).
bool MusicKeys(const Message& message) {
    if (!PlaylistInUse()) return false;
    if (Input.KeyLatch) return true;
    switch (message.code) {
    case 'A':
        // With a playlist: the current song's title once more.
        Input.KeyLatch = true;
        ShowSongTitleAgain();
        return true;
    case 'N':
    case 'P':
        Input.KeyLatch = true;
        if (MusicKey(message.code)) RequestSongTitle();
        return true;
    case 'V':
        if (MusicKey(message.code)) RequestSongTitle();
        return true;
    default:
        return false;
    }
}

// True when the message is used up by the mouse-move allowance.
bool WithinMoveAllowance(const Message& message) {
    if (message.type != MessageType::MouseMove) {
        Input.MouseMoveCount = kMouseMoveAllowance + 1;
        return false;
    }
    ++Input.MouseMoveCount;
    return Input.MouseMoveCount <= kMouseMoveAllowance;
}

void FirstExitRequest() {
    if (!Shell.Password.empty()) {
        Input.PasswordAccepted = 0;
        RunPasswordPrompt();
    }
    if (Input.PasswordAccepted != 1) return;
    BlitFast(Display.WorkSurface.get(), 0, 0, 320, 240, Display.BackBuffer.get(), 0, 0, CopyAll);
    StartClosing(Saver.BlankByTime);
}

void SecondExitRequest() {
    if (!Saver.BlankByTime) return;
    if (!Shell.Password.empty()) {
        GammaRestoreStep(65535);
        Input.PasswordAccepted = 0;
        RestoreClosingScales();
        RunPasswordPrompt();
    } else {
        WriteCleanExit();
        PostMessage(MessageType::Close);
    }
    if (Input.PasswordAccepted != 1) return;
    StartClosing(false);
}

bool IsInput(MessageType type) {
    return type == MessageType::KeyDown || type == MessageType::MouseMove ||
           type == MessageType::LeftButton || type == MessageType::RightButton ||
           type == MessageType::LeftButtonUp || type == MessageType::RightButtonUp;
}

} // namespace

void WindowCreated() {
    Input.PasswordAccepted = 1;
}

void HandleInput(const Message& message) {
    if (MusicKeys(message)) return;
    if (WithinMoveAllowance(message)) return;
    if (!Saver.ClosingStarted) {
        FirstExitRequest();
    } else {
        SecondExitRequest();
    }
}

void WindowProcedure(const Message& message) {
    // A host's window gets no input of its own, and the host ends the run.
    if (Hosting.Hosted && (IsInput(message.type) || message.type == MessageType::Deactivate))
        return;
    if (IsInput(message.type)) {
        HandleInput(message);
        return;
    }
    switch (message.type) {
    case MessageType::KeyUp:
        Input.KeyLatch = false;
        break;
    case MessageType::MusicEnd:
        if (NextMusicEntry()) RequestSongTitle();
        break;
    case MessageType::Deactivate:
        Shutdown();
        break;
    case MessageType::Close:
        if (Hosting.Hosted) WriteCleanExit(); // the host took its window away: a clean end
        Shutdown();
        break;
    case MessageType::Terminate:
        WriteCleanExit();
        Shutdown();
        break;
    default:
        break;
    }
}

ModalPassOn PassOnModalMessage(const Message& message) {
    switch (message.type) {
    case MessageType::MusicEnd:
        WindowProcedure(message);
        return ModalPassOn::Handled;
    case MessageType::Deactivate:
    case MessageType::Close:
    case MessageType::Terminate:
        PostMessage(message.type);
        return ModalPassOn::EndsLoop;
    default:
        return ModalPassOn::NotPassed;
    }
}

} // namespace vunt
