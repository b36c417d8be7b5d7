// The setup dialog as a Win32 dialog box built in memory from the template table, in dialog units
// of the described font.
#pragma once

#include "settings/SetupForm.h"

#include "backends/win32/Windows.h"

#include <string>

namespace vunt {

// Shows the modal dialog over form, owned by owner (none: a top-level dialog), until OK, Cancel
// or the close box ends it; the form then holds what the controls showed. False when the dialog
// cannot be made.
bool RunSetupDialog(SetupForm& form, SetupDialogActions& actions, HINSTANCE instance, HWND owner);
// While the dialog is open: a message box with an OK button over it, answered before this
// returns (true). False when no dialog is open.
bool ShowSetupDialogMessage(const std::wstring& text, const std::wstring& caption);

} // namespace vunt
