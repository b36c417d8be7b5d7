// Settings from the command line: every field listed as NAME=VALUE, and fields changed by
// NAME=VALUE through the setup form's rules.
#pragma once

#include "settings/SettingsFields.h"

#include <string>
#include <vector>

namespace vunt {

// Every field of folder's settings file (the defaults when there is none), one "NAME=VALUE" line
// each in file order, shown as the setup dialog shows it; a set password is "Password=(set)".
std::string ListSettings(const std::string& folder);
// Applies the assignments (a later one of the same field wins), each stored by its field's rule,
// and writes the file. Returns the exit
// code: 0 done, 2 an assignment was refused (error holds one line; the file is untouched), 1 the
// file could not be written.
int SetSettings(const std::string& folder, const std::vector<std::string>& assignments,
                std::string& error);
// The record SetSettings would write, left in record without writing anything; returns 0, or 2
// with error for a refused assignment.
int ChangeSettings(const std::string& folder, const std::vector<std::string>& assignments,
                   Settings& record, std::string& error);
// The command line's settings switches: "--list-settings" prints the list, "--set" the changes
// (taking the single-instance lock); returns the process exit code.
int SettingsCommandEntry(bool list, const std::vector<std::string>& assignments);

} // namespace vunt
