// The setup dialog in GTK 3: the template's controls laid out in dialog units of the dialog font.
#pragma once

#include "settings/SetupForm.h"

#include <string>
#include <vector>

namespace vunt {

// Shows the modal dialog over form until OK, Cancel or the close box ends it, or endRequested
// (asked every 100 ms) says a polite end is wanted, which ends it like the close box. The form
// then holds what the controls showed. False when no display can be opened.
bool RunSetupDialog(SetupForm& form, SetupDialogActions& actions, bool (*endRequested)());
// While the dialog is open: a message box with an OK button over it, answered before this
// returns (true). False when no dialog is open.
bool ShowSetupDialogMessage(const std::string& text, const std::string& caption);

// The dialog over form as GTK lays it out, without running it: every label's and check box's text
// with the size it needs and the place GTK gave it (pixels: where, the width allocated, the height
// the template asks for), and the password box's text and hint. False when no display opens.
struct SetupDialogLayout {
    struct Text {
        std::string text;
        int neededWidth = 0, neededHeight = 0, x = 0, y = 0, givenWidth = 0, givenHeight = 0;
    };
    std::vector<Text> texts;
    std::string passwordText, passwordHint;
    int scale = 1; // device pixels a pixel
};
bool LayOutSetupDialog(SetupForm& form, SetupDialogLayout& out);

} // namespace vunt
