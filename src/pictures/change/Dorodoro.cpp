// DORODOROChange: the old picture melts downward in waves over the new one.
#include "display/Distort.h"
#include "pictures/change/ChangeDraw.h"

namespace vunt {

void DORODOROChange() {
    BackgroundChangeState& c = BackgroundChange;
    c.ChangeStep = static_cast<std::uint16_t>(c.ChangeStep + 2);
    CopyWhole(Back(), NextPicture());
    ColumnWaveBlit(Back(), BackPicture(), c.ChangeStep, 2 * c.ChangeStep);
    if (c.ChangeStep >= 300) FinishChange();
}

} // namespace vunt
