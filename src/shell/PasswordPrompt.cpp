// The password prompt's modal loop, its input rules and its drawing with the glyph strip.
#include "shell/PasswordPrompt.h"

#include "display/Blit.h"
#include "display/Display.h"
#include "effects/StatusOverlay.h"
#include "pictures/PictureLoad.h"
#include "platform/Platform.h"
#include "settings/Password.h"
#include "shell/InScreenBox.h"
#include "shell/RunLoop.h"
#include "shell/Shell.h"
#include "shell/WindowProc.h"

#include <algorithm>
#include <cstdio>

namespace vunt {

// Runs one password entry as a modal session over the current screen. RunPasswordPrompt opens the
// prompt, hands RunModalLoop a message callback and a timing and drawing callback, and closes the
// prompt with the outcome either of them set. In between, the callbacks share Prompt: keys and
// characters edit Typed and raise Dirty, and the other callback redraws when it finds Dirty up.
// The screen saved in Under is the base of every redraw and is put back at the end, before the
// outcome reaches Input or the error count.
PasswordPromptState Prompt;

void ResetPasswordPrompt() {
    // Wiped before the assignment, which replaces the string and may leave its old buffer out of
    // reach.
    WipeText(Prompt.Typed);
    Prompt = PasswordPromptState{};
}

namespace {

constexpr std::uint32_t kEnter = 0x0D;
constexpr std::uint32_t kBackspace = 0x08;
constexpr std::size_t kMaxTyped = 255;

// The box, in screen pixels, and its edit field, which shows as many mask stars as fit.
constexpr int kBoxX = 40, kBoxY = 80, kBoxW = 240, kBoxH = 80;
constexpr int kFieldX = 56, kFieldY = 134, kFieldW = 208, kFieldH = 20;
// (208 - 8) / 8 = 25 stars; a longer entry still counts in full but shows no more of them.
constexpr int kFieldCells = (kFieldW - 8) / 8;

void DrawCentred(Surface* s, int y, const std::string& text) {
    DrawCentredText(s, kBoxX, kBoxW, y, text, kBoxW / 8);
}

bool TimeIsUp() {
    // PassTime is in milliseconds and 0 means no limit. With 10000 and a start at 5000, time is up
    // from 15000 on.
    return Shell.PassTime != 0 && Host().ClockMs() - Prompt.PasswordPromptStart >= Shell.PassTime;
}

void EnsureGlyphStrip() {
    if (!Display.FontSurface) LoadBitmapResource(Display.FontSurface, 106);
}

const char* OutcomeName(PromptOutcome outcome) {
    switch (outcome) {
    case PromptOutcome::Accepted:
        return "accepted";
    case PromptOutcome::Rejected:
        return "rejected";
    case PromptOutcome::Timeout:
        return "timeout";
    default:
        return "closed";
    }
}

void ApplyOutcome(PromptOutcome outcome) {
    // A closed prompt is no attempt: it neither counts an error nor touches the mouse count.
    // Rejected and Timeout share the error branch below.
    if (outcome == PromptOutcome::Closed) return;
    if (outcome == PromptOutcome::Accepted) {
        Input.PasswordAccepted = 1;
    } else {
        CountPasswordError();
    }
    Input.MouseMoveCount = 0;
}

void OpenPrompt() {
    Prompt.Open = true;
    WipeText(Prompt.Typed);
    Prompt.Typed.reserve(kMaxTyped); // never moved, so no copy of typed bytes is left behind
    Prompt.PasswordPromptStart = Host().ClockMs();
    Prompt.Under = MakeSurface(320, 240);
    // A copy of the pixels, since the prompt is then drawn into PrimarySurface itself.
    if (Prompt.Under && Display.PrimarySurface) *Prompt.Under = *Display.PrimarySurface;
    EnsureGlyphStrip();
    Host().Trace("prompt", "open");
    Prompt.Dirty = true;
}

void ClosePrompt(PromptOutcome outcome) {
    Host().Trace("prompt", OutcomeName(outcome));
    if (Prompt.Under && Display.PrimarySurface) *Display.PrimarySurface = *Prompt.Under;
    Prompt.Under.reset();
    Prompt.Open = false;
    WipeText(Prompt.Typed);
    ApplyOutcome(outcome);
}

PromptOutcome PromptKey(std::uint32_t code) {
    if (code == kEnter) {
        // One Enter settles the prompt, even on an empty entry: a wrong password closes it instead
        // of asking again. The typed text is wiped before either result is returned.
        const bool match = VerifyPassword(Shell.Password, Prompt.Typed);
        WipeText(Prompt.Typed);
        return match ? PromptOutcome::Accepted : PromptOutcome::Rejected;
    }
    if (code == kBackspace && !Prompt.Typed.empty()) {
        Prompt.Typed.pop_back();
        Prompt.Dirty = true;
    }
    return PromptOutcome::Pending;
}

void PromptChar(std::uint32_t code) {
    // Enter (13) and Backspace (8) fall below 32, so PromptKey alone acts on them. The size test
    // keeps Typed within the capacity OpenPrompt reserved; a 256th byte is dropped.
    if (code < 32 || code == 127 || code > 255 || Prompt.Typed.size() >= kMaxTyped) return;
    Prompt.Typed.push_back(static_cast<char>(code));
    Prompt.Dirty = true;
}

} // namespace

std::string PromptTimeText() {
    if (Shell.PassTime == 0) return "Time is Free";
    char text[40];
    std::snprintf(text, sizeof text, "EnterTime =  [%d]", static_cast<int>(Shell.PassTime));
    return text;
}

PromptOutcome PromptMessage(const Message& message) {
    // Passed on first, so that a message ending the loop closes the prompt before any key is
    // looked at.
    const ModalPassOn passed = PassOnModalMessage(message);
    if (passed != ModalPassOn::NotPassed)
        return passed == ModalPassOn::EndsLoop ? PromptOutcome::Closed : PromptOutcome::Pending;
    switch (message.type) {
    case MessageType::KeyDown:
        return PromptKey(message.code);
    case MessageType::Char:
        PromptChar(message.code);
        return PromptOutcome::Pending;
    default:
        return PromptOutcome::Pending;
    }
}

void DrawPasswordPrompt() {
    Surface* s = Display.PrimarySurface.get();
    if (s == nullptr) return;
    // Starting again from the saved frame keeps earlier drawings from showing through.
    if (Prompt.Under) *s = *Prompt.Under;
    const PixelLayout& l = Display.Layout;
    const std::uint16_t white = PackColor(l.RedMax, l.GreenMax, l.BlueMax);
    DrawBoxChrome(s, kBoxX, kBoxY, kBoxW, kBoxH);
    DrawGlyphs(s, kBoxX + 4, kBoxY + 1, "Password", 8);
    DrawCentred(s, kBoxY + 20, "EnterPssword");
    DrawCentred(s, kBoxY + 36, PromptTimeText());
    FillRect(s, kFieldX, kFieldY, kFieldW, kFieldH, 0);
    FrameRect(s, kFieldX, kFieldY, kFieldW, kFieldH, white);
    const std::string stars(std::min<std::size_t>(Prompt.Typed.size(), kFieldCells), '*');
    // Centres the stars at 8 pixels each: three of them start at 56 + (208 - 24) / 2 = 148.
    DrawGlyphs(s, kFieldX + (kFieldW - 8 * static_cast<int>(stars.size())) / 2, kFieldY + 2,
               stars.c_str(), static_cast<int>(stars.size()));
    PresentPrimary();
    Prompt.Dirty = false;
}

void RunPasswordPrompt() {
    OpenPrompt();
    PromptOutcome outcome = PromptOutcome::Pending;
    RunModalLoop(
        [&outcome](const Message& message) {
            outcome = PromptMessage(message);
            return outcome != PromptOutcome::Pending;
        },
        [&outcome] {
            // Tested before drawing, so an expired prompt is not drawn once more.
            if (TimeIsUp()) {
                outcome = PromptOutcome::Timeout;
                return true;
            }
            if (Prompt.Dirty) DrawPasswordPrompt();
            return false;
        });
    ClosePrompt(outcome);
}

} // namespace vunt
