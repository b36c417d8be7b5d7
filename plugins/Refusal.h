// Why the plug-in could not take the last picture, in words the user reads (--check-pictures).
#pragma once

#include <string>

namespace vuntpic {

// Records why the current call fails and returns code, so that a reader can say
// `return Refuse(VUNT_PICTURE_NO_MEMORY, "progressive JPEG of 80 MP: over the 50 MP limit");`.
int Refuse(int code, std::string why);
// The reason of the last call that failed, "" when it gave none; each call clears it first.
const std::string& LastRefusal();
void ClearRefusal();

} // namespace vuntpic
