// The frame steps still to come, one empty line each.
#include "effects/PendingSteps.h"

#include "effects/Typewriter.h"

namespace vunt {

void BackgroundChangeStep() {}
void DrawModel() {}
TypewriterState Typewriter;
void ResetTypewriter() {
    Typewriter = TypewriterState{};
}
void TypewriterStep() {}
void SongTitleStep() {}

} // namespace vunt
