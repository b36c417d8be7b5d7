// Setup mode: the run marker's warning, the setup dialog over the settings form, and its OK.
#pragma once

#include <string>

namespace vunt {

// Setup mode in the program folder: warns of an unclean last run, opens the form (creating an
// empty settings file when there is none) and shows the dialog until it is closed.
void RunSetupMode(const std::string& folder);
// The folder rule's question, answered by a fresh folder walk ("*.*", no wrap-around): a name
// ending in "bmp", or a file that a plug-in of pluginFolder accepts.
bool FolderHoldsPicture(const std::string& folder, const std::string& pluginFolder);

} // namespace vunt
