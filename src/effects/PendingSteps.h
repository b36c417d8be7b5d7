// Frame steps that ComposeFrame calls and that draw nothing yet; each moves to its own file.
#pragma once

namespace vunt {

void BackgroundChangeStep();

} // namespace vunt
