// Desktop message boxes as GTK 3 dialogs, shown by the program itself started in its box mode.
#pragma once

#include <string>

namespace vunt {

// The hidden first argument that starts the program in its box mode: OPTION CAPTION TEXT.
inline constexpr const char* kDesktopBoxOption = "--desktop-box";

// How the box mode ends: the box was answered, or no display could be opened for it.
enum DesktopBoxResult : int { kBoxAnswered = 0, kBoxNoDisplay = 2 };

// Shows text under caption with an OK button, the default (Enter answers it), and returns once
// the box is answered or closed; kBoxNoDisplay without showing anything when GTK finds no display.
int RunDesktopBox(const std::string& caption, const std::string& text);

// How many glyphs of text the box's font cannot draw (0: every character shows).
int UndrawableGlyphs(const std::string& text);

} // namespace vunt
