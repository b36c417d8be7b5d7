// SlashChange: the rows sweep sideways one pair after another, the front running down as a slant.
#include "common/Random.h"
#include "display/Distort.h"
#include "pictures/change/ChangeDraw.h"

namespace vunt {

void SlashChange() {
    BackgroundChangeState& c = BackgroundChange;
    if (c.ChangeStep == 0) {
        c.ChangeVariant = ChangeVariantOf(SlashMode, NextRandom());
        SlashBlit(Back(), BackPicture(), static_cast<std::int8_t>(c.ChangeVariant));
    }
    ++c.ChangeStep;
    if (c.ChangeVariant == 1) {
        CopyWhole(Back(), NextPicture());
        SlashBlit(Back(), BackPicture(), 0);
    } else {
        SlashBlit(Back(), NextPicture(), 0);
    }
    if (c.ChangeStep >= 222) FinishChange();
}

} // namespace vunt
