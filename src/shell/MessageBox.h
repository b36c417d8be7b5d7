// Message boxes: on the desktop before the saver's window exists, inside its screen afterwards.
#pragma once

#include "common/Notice.h"
#include "platform/Platform.h"

#include <cstdint>
#include <string>

namespace vunt {

enum class BoxOutcome : std::uint8_t { Pending, Answered, Interrupted };

// Shows text with caption and an OK button and returns once it is answered. Before the window
// exists this is the desktop's box; afterwards the box is drawn over the frame on screen and runs
// its own modal loop. Loss of activation or a close ends it early and is left for the window.
// The only caller of the desktop's box: every box of the saver is shown through here.
void ShowMessageBox(const std::string& text, const std::string& caption);
// A lower layer's notice; nothing for an empty one.
void ShowMessageBox(const Notice& notice);
// One message of the in-screen box's loop: Enter, Space, Escape or a left click answer it (the
// click on its release, so that the release does not reach the window afterwards).
BoxOutcome MessageBoxMessage(const Message& message);
// Draws the box with its caption, text and OK button, centred on surface.
void DrawMessageBox(Surface* surface, const std::string& text, const std::string& caption);

} // namespace vunt
