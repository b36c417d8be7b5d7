// The setup dialog in GTK 3: the template's controls laid out in dialog units of the dialog font.
#pragma once

#include "settings/SetupForm.h"

#include <string>

namespace vunt {

// Shows the modal dialog over form until OK, Cancel or the close box ends it, or endRequested
// (asked every 100 ms) says a polite end is wanted, which ends it like the close box. The form
// then holds what the controls showed. False when no display can be opened.
bool RunSetupDialog(SetupForm& form, SetupDialogActions& actions, bool (*endRequested)());
// While the dialog is open: a message box with an OK button over it, answered before this
// returns (true). False when no dialog is open.
bool ShowSetupDialogMessage(const std::string& text, const std::string& caption);

} // namespace vunt
