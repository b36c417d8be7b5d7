// ScrollChange and ScrollChange2: the new picture slides in, or is uncovered in place, from an
// edge.
#include "common/Random.h"
#include "pictures/change/ChangeDraw.h"

namespace vunt {

namespace {

struct Offsets {
    std::int16_t x, y;
};

// Where the sliding picture starts, by variant.
constexpr Offsets kSlideStart[8] = {{-320, 0},    {320, 0},    {0, -240},   {0, 240},
                                    {-320, -320}, {-320, 320}, {320, -320}, {320, 320}};
// Where the uncovering edge starts, by variant.
constexpr Offsets kUncoverStart[4] = {{-320, 0}, {320, 0}, {0, -240}, {0, 240}};

// The first step's variant and offsets; later steps keep ChangeStep at 1.
void StartOffsets(const Offsets* table, int mode) {
    BackgroundChangeState& c = BackgroundChange;
    c.ChangeVariant = ChangeVariantOf(mode, NextRandom());
    c.ChangeX = table[c.ChangeVariant].x;
    c.ChangeY = table[c.ChangeVariant].y;
    c.ChangeStep = 1;
}

void MoveOffsets() {
    MoveTowardZero(BackgroundChange.ChangeX);
    MoveTowardZero(BackgroundChange.ChangeY);
}

void FinishWhenHome() {
    if (BackgroundChange.ChangeX == 0 && BackgroundChange.ChangeY == 0) FinishChange();
}

} // namespace

void ScrollChange() {
    BackgroundChangeState& c = BackgroundChange;
    if (c.ChangeStep == 0) StartOffsets(kSlideStart, ScrollMode);
    MoveOffsets();
    BlitClipped(Back(), c.ChangeX, c.ChangeY, 320, 240, NextPicture(), 0, 0, CopyAll);
    FinishWhenHome();
}

void ScrollChange2() {
    BackgroundChangeState& c = BackgroundChange;
    if (c.ChangeStep == 0) StartOffsets(kUncoverStart, Scroll2Mode);
    MoveOffsets();
    const int x = c.ChangeX, y = c.ChangeY;
    switch (c.ChangeVariant) {
    case 0:
        BlitClipped(Back(), 0, 0, 320 + x, 240, NextPicture(), 0, 0, CopyAll);
        break;
    case 1:
        BlitClipped(Back(), x, 0, 320 - x, 240, NextPicture(), x, 0, CopyAll);
        break;
    case 2:
        BlitClipped(Back(), 0, 0, 320, 240 + y, NextPicture(), 0, 0, CopyAll);
        break;
    default:
        BlitClipped(Back(), 0, y, 320, 240 - y, NextPicture(), 0, y, CopyAll);
        break;
    }
    FinishWhenHome();
}

} // namespace vunt
