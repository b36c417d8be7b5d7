// LusterChange: rows thrown sideways by large sine offsets, glinting near the sine's zero
// crossings.
#include "display/Distort.h"
#include "pictures/change/ChangeDraw.h"

namespace vunt {

namespace {

// The new picture becomes the background and is drawn straight; the change ends.
void SettleAndEnd() {
    CopyWhole(BackPicture(), NextPicture());
    CopyWhole(Back(), BackPicture());
    EndChange();
}

void SettleOverOld(std::uint16_t step) {
    if (step < 2560) {
        RowWaveBlit(Back(), NextPicture(), 2560 - step);
    } else {
        SettleAndEnd();
    }
}

void BreakOverNew(std::uint16_t step) {
    if (step != 3000) {
        CopyWhole(Back(), NextPicture());
        RowWaveBlit(Back(), BackPicture(), step);
    } else {
        SettleAndEnd();
    }
}

// On black: the old picture breaks up, then, already the background, the new one forms.
void BreakAndFormOnBlack(std::uint16_t step) {
    if (step == 1280) CopyWhole(BackPicture(), NextPicture());
    FillSurface(Back(), 0);
    RowWaveBlit(Back(), BackPicture(), step < 1280 ? step : 2560 - step);
    if (step >= 2560) EndChange();
}

} // namespace

void LusterChange() {
    BackgroundChangeState& c = BackgroundChange;
    PickVariant(LusterMode);
    c.ChangeStep = static_cast<std::uint16_t>(c.ChangeStep + 8);
    switch (c.ChangeVariant) {
    case 0:
        SettleOverOld(c.ChangeStep);
        break;
    case 1:
        BreakOverNew(c.ChangeStep);
        break;
    default:
        BreakAndFormOnBlack(c.ChangeStep);
        break;
    }
}

} // namespace vunt
