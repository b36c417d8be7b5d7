// The in-screen message box: its drawing (glyph strip or rendered text) and its modal loop.
#include "shell/MessageBox.h"

#include "common/Translate.h"

#include "common/Hosting.h"
#include "common/Trace.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "pictures/PictureLoad.h"
#include "shell/InScreenBox.h"
#include "shell/RunLoop.h"
#include "shell/Shell.h"
#include "shell/WindowProc.h"

#include <algorithm>

namespace vunt {

namespace {

// Shows a notice through the host's desktop box or, when the window is open, a primary surface
// exists and the run is not hosted, as a box painted straight onto that surface. The in-screen way
// copies the frame, draws and presents the box, blocks in a modal loop that asks MessageBoxMessage
// about its messages, and then puts the frame back.
constexpr std::uint32_t kEnter = 0x0D, kEscape = 0x1B, kSpace = 0x20;
constexpr int kMaxCells = 36; // the widest box of glyph cells, 312 pixels, still fits the screen
constexpr int kBoxH = 72, kButtonW = 40, kButtonH = 18;

void DrawCentred(Surface* s, int y, const std::string& text) {
    DrawCentredText(s, 0, s->width, y, text, kMaxCells);
}

void RunBoxLoop() {
    // An interruption ends the loop just as an answer does, since both differ from Pending.
    RunModalLoop([](const Message& m) { return MessageBoxMessage(m) != BoxOutcome::Pending; },
                 [] { return false; });
}

} // namespace

BoxOutcome MessageBoxMessage(const Message& message) {
    const ModalPassOn passed = PassOnModalMessage(message);
    if (passed != ModalPassOn::NotPassed)
        return passed == ModalPassOn::EndsLoop ? BoxOutcome::Interrupted : BoxOutcome::Pending;
    switch (message.type) {
    case MessageType::KeyDown:
        return message.code == kEnter || message.code == kSpace || message.code == kEscape
                   ? BoxOutcome::Answered
                   : BoxOutcome::Pending;
    case MessageType::LeftButtonUp: // a click is a push button's: it answers when released
        return BoxOutcome::Answered;
    default:
        return BoxOutcome::Pending;
    }
}

void DrawMessageBox(Surface* s, const std::string& text, const std::string& caption) {
    if (s == nullptr) return;
    const PixelLayout& l = Display.Layout;
    const std::uint16_t white = PackColor(l.RedMax, l.GreenMax, l.BlueMax);
    const int textW = std::max(TextWidth(text, kMaxCells), TextWidth(caption, kMaxCells));
    // On a surface 320 wide, text of 50 pixels gets the minimum of 120, while 312 gives 336, which
    // is cut to 320 so that x does not go negative.
    const int w = std::min(std::max(textW + 24, 120), s->width);
    const int x = (s->width - w) / 2, y = (s->height - kBoxH) / 2;
    DrawBoxChrome(s, x, y, w, kBoxH);
    DrawCentred(s, y + 1, caption);
    DrawCentred(s, y + 24, text);
    const int bx = (s->width - kButtonW) / 2, by = y + kBoxH - kButtonH - 6;
    FrameRect(s, bx, by, kButtonW, kButtonH, white);
    DrawCentred(s, by + 1, Translate("OK"));
}

void ShowMessageBox(const Notice& notice) {
    if (!notice.text.empty()) ShowMessageBox(notice.text, notice.caption);
}

void ShowMessageBox(const std::string& written, const std::string& writtenCaption) {
    const std::string text = Translate(written), caption = Translate(writtenCaption, "caption");
    Surface* primary = Display.PrimarySurface.get();
    if (!Shell.WindowOpen || primary == nullptr || Hosting.Hosted) {
        Host().DesktopMessageBox(text, caption);
        return;
    }
    Host().Trace("message", MessageBoxTraceValue(text, caption));
    if (ModalHooks().AnswersMessageBoxes()) return;
    // The glyph strip can still be missing here, as when LoadSettingsRest reports on the touch
    // sound while the font picture is being made.
    if (!Display.FontSurface) LoadBitmapResource(Display.FontSurface, 106);
    // Copied before anything is drawn, since the frame is restored from it; the restored frame
    // shows only at the next present.
    const Surface under = *primary;
    DrawMessageBox(primary, text, caption);
    PresentPrimary();
    RunBoxLoop();
    *primary = under;
}

} // namespace vunt
