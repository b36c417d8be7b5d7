// Keeps the ALSA library's own error messages off the standard error stream.
#pragma once

namespace vunt {

// Installs a silent error handler in the ALSA library (when it is there) before SDL loads it, so
// a machine without a sound card gets one line of ours instead of ALSA's dozen.
void QuietAlsaMessages();

} // namespace vunt
