// ExpChange: the new picture grows out of the screen centre, both ways, sideways or upward.
#include "display/Zoom.h"
#include "pictures/change/ChangeDraw.h"

namespace vunt {

void ExpChange() {
    BackgroundChangeState& c = BackgroundChange;
    PickVariant(ExpMode);
    c.ChangeStep = static_cast<std::uint16_t>(c.ChangeStep + 4);
    if (c.ChangeStep > 256) c.ChangeStep = static_cast<std::uint16_t>(c.ChangeStep + 1);
    const std::uint32_t grow = c.ChangeStep;
    const std::uint32_t scaleX = c.ChangeVariant == 2 ? 512 : grow;
    const std::uint32_t scaleY = c.ChangeVariant == 1 ? 512 : grow;
    // The zoom passes through a work surface: an empty picture must not reach the screen as key.
    if (NextPicture() != nullptr) {
        ZoomBlit(Back(), 0, 0, 320, 240, NextPicture(), 0, 0, 160, 120, scaleX, scaleY, CopyAll);
    }
    if (c.ChangeStep >= 512) FinishChange();
}

} // namespace vunt
