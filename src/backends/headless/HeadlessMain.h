// The entry of headless runs: saver mode with the headless backend.
#pragma once

#include "shell/CommandLine.h"

namespace vunt {

// Runs saver mode headless with the command line's options; returns the exit code (2 for an
// input file or desktop picture that cannot be had).
int RunHeadless(RunOptions options);

} // namespace vunt
