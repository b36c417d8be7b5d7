// The files a run could not keep (the lock, the run marker, the settings): the first is reported
// in one line on standard error, and the run's exit code is then 1.
#pragma once

#include <string>

namespace vunt {

// Lifetime: the whole process; cleared by ResetFileFaults (tests).
void ReportUnkeptFile(const std::string& what, const std::string& path);
bool FilesUnkept();
void ResetFileFaults();
// code, or 1 when a file could not be kept and code said the run went well.
int ExitCodeWithFileFaults(int code);

} // namespace vunt
