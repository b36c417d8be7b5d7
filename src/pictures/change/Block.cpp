// BlockChange and TBlockChange: tiles fly apart or together, or turn about the centre.
#include "display/Distort.h"
#include "pictures/change/ChangeDraw.h"

namespace vunt {

// Each call draws one frame and advances ChangeStep until 1280 ends the change. Variant 0 draws
// the old picture's tiles over the new one with a growing step; otherwise the new picture's tiles
// are drawn with a value falling to 0. PickVariant must run before the step advances, since it
// draws only at step 0.
void BlockChange() {
    BackgroundChangeState& c = BackgroundChange;
    PickVariant(BlockMode);
    c.ChangeStep = static_cast<std::uint16_t>(c.ChangeStep + 2);
    if (c.ChangeVariant == 0) {
        // Doubles the pace late on: 148 becomes 152, then each call adds 4.
        if (c.ChangeStep > 149) c.ChangeStep = static_cast<std::uint16_t>(c.ChangeStep + 2);
        CopyWhole(Back(), NextPicture());
        TileExplodeBlit(Back(), BackPicture(), c.ChangeStep);
    } else {
        TileExplodeBlit(Back(), NextPicture(), 1280 - c.ChangeStep);
    }
    if (c.ChangeStep >= 1280) FinishChange();
}

void TBlockChange() {
    BackgroundChangeState& c = BackgroundChange;
    PickVariant(TBlockMode);
    c.ChangeStep = static_cast<std::uint16_t>(c.ChangeStep + 4);
    if (c.ChangeVariant == 0) {
        CopyWhole(Back(), NextPicture());
        TileRotateBlit(Back(), BackPicture(), c.ChangeStep);
    } else {
        TileRotateBlit(Back(), NextPicture(), 1280 - c.ChangeStep);
    }
    if (c.ChangeStep >= 1280) FinishChange();
}

} // namespace vunt
