// The program's entry once a backend is installed: mode selection and the saver's whole run.
#pragma once

#include <string>

namespace vunt {

// Runs the program for the command-line text after the program's name ("/s", "/p 1234", "")
// and returns the process exit code.
int SaverEntry(const std::string& commandLine);

} // namespace vunt
