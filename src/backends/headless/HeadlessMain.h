// The entry of headless runs: the options, then saver mode with the headless backend.
#pragma once

namespace vunt {

// Runs saver mode headless for the command line (--headless among its arguments); returns the
// exit code (2 for a bad option).
int RunHeadless(int argc, char** argv);

} // namespace vunt
