// The background change scheduler: the interval, the start of a change, the mode dispatch, the
// finish.
#include "pictures/BackgroundChange.h"

#include "common/Random.h"
#include "common/Trace.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "pictures/ChangePick.h"
#include "pictures/PictureLoad.h"
#include "pictures/StartPictures.h"
#include "platform/Platform.h"

#include <string>

namespace vunt {

// Runs the slideshow behind the text window as a two-state cycle held in one shared record,
// BackgroundChange. While ChangeRunning is clear, BackgroundChangeStep waits out the interval and
// then takes a decoded picture. While it is set, each call goes to one mode step, until that step
// ends the change through FinishChange or EndChange. PrepareBackgroundChange has to fill the
// folder, interval and mode list first, because a step does nothing until ChangeEnabled is set.
BackgroundChangeState BackgroundChange;

namespace {

using ModeStep = void (*)();

// Indexed by ChangeMode number, as is kModeNames, so both tables must keep the order of that enum.
constexpr ModeStep kModeSteps[ChangeModeTotal] = {ScrollChange, ScrollChange2,  SlashChange,
                                                  LusterChange, DORODOROChange, BlockChange,
                                                  TBlockChange, ExpChange};
constexpr const char* kModeNames[ChangeModeTotal] = {
    "ScrollChange",   "ScrollChange2", "SlashChange",  "LusterChange",
    "DORODOROChange", "BlockChange",   "TBlockChange", "ExpChange"};

// The pick's outcome made visible: the walk moves on and NextPictureSurface takes the picture.
void ApplyPick(ChangePick& pick) {
    BackgroundChangeState& c = BackgroundChange;
    c.ChangeScan = std::move(pick.scan);
    c.ChangePath = pick.path;
    for (const TraceEvent& event : pick.events) Host().Trace(event.key, event.value);
    if (!pick.loaded.empty()) Host().Trace("change", "load:" + TraceWord(pick.loaded));
    // Any slot value other than Replace or Empty leaves the surface as it was.
    if (pick.slot == PickSlot::Replace) Display.NextPictureSurface = std::move(pick.picture);
    if (pick.slot == PickSlot::Empty) Display.NextPictureSurface.reset();
}

void StartChange(ChangePick& pick) {
    BackgroundChangeState& c = BackgroundChange;
    const std::uint32_t r = NextRandom();
    // The modulo relies on ChangeModeCount never being 0, which the record's initial value and
    // BuildChangeModeList both ensure.
    c.ChangeSlot = static_cast<std::uint8_t>(r % c.ChangeModeCount);
    c.ChangeStep = 0;
    c.ChangeRunning = true;
    // From here the background is the slideshow's: a background picture made late stays out.
    KeepStartPictureSlot(Display.BackPictureSurface);
    ApplyPick(pick);
    // Comes after ApplyPick because the next decode must continue from the scan position the pick
    // has just stored.
    StartDecodeAhead(c.ChangeScan, c.Folder, PluginFolder);
}

void RunModeStep() {
    BackgroundChangeState& c = BackgroundChange;
    const int mode = c.ChangeModeList[c.ChangeSlot % c.ChangeModeList.size()];
    if (mode >= ChangeModeTotal) return;
    // Noted before the call, since the mode step may advance ChangeStep.
    const bool first = c.ChangeStep == 0;
    kModeSteps[mode]();
    if (first) {
        // Read after the step, which draws the variant. DORODOROChange draws none, so the field
        // could still hold an earlier mode's value.
        const int variant = mode == DorodoroMode ? 0 : c.ChangeVariant;
        Host().Trace("change", std::string(kModeNames[mode]) + "/" + std::to_string(variant) + "+");
    }
    if (!c.ChangeRunning) Host().Trace("change", std::string(kModeNames[mode]) + "-");
}

} // namespace

void ResetBackgroundChange() {
    CancelDecodeAhead();
    BackgroundChange = BackgroundChangeState{};
}

const char* ChangeModeName(int mode) {
    return mode >= 0 && mode < ChangeModeTotal ? kModeNames[mode] : "";
}

// For r = 13, ScrollMode gives 5, Scroll2Mode 1, SlashMode 2 and LusterMode 1. SlashMode's
// variants count from 1, the others from 0.
std::uint8_t ChangeVariantOf(int mode, std::uint32_t r) {
    switch (mode) {
    case ScrollMode:
        return static_cast<std::uint8_t>(r & 7);
    case Scroll2Mode:
        return static_cast<std::uint8_t>(r & 3);
    case SlashMode:
        return static_cast<std::uint8_t>((r & 1) + 1);
    case LusterMode:
    case ExpMode:
        return static_cast<std::uint8_t>(r % 3);
    case DorodoroMode:
        return 0;
    default:
        return static_cast<std::uint8_t>(r & 1);
    }
}

void PrepareBackgroundChange(const Settings& settings) {
    BackgroundChangeState& c = BackgroundChange;
    c.Folder = settings.UseAutoBmpChange;
    c.ChangeEnabled = !c.Folder.empty() && CountFolderFiles(c.Folder, "*.*") != 0;
    c.ChangeInterval = static_cast<std::uint32_t>(settings.ChangdTime);
    std::array<std::uint8_t, 8> flags{};
    // The index becomes the mode number, so ChangeModeFields must list the flags in ChangeMode
    // order.
    for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = settings.*ChangeModeFields()[i];
    BuildChangeModeList(flags);
    // The first picture is decoded ahead from here on; the loading frame does not wait for it.
    if (c.ChangeEnabled) StartDecodeAhead(c.ChangeScan, c.Folder, PluginFolder);
    c.ChangeStart = Host().ClockMs();
}

void StartChangeClock() {
    BackgroundChange.ChangeStart = Host().ClockMs();
}

void BuildChangeModeList(const std::array<std::uint8_t, 8>& flags) {
    BackgroundChangeState& c = BackgroundChange;
    c.ChangeModeList = {};
    c.ChangeModeCount = 0;
    for (std::uint8_t mode = 0; mode < flags.size(); ++mode) {
        if (flags[mode] != 0) c.ChangeModeList[c.ChangeModeCount++] = mode;
    }
    // The cleared list holds 0 in its first entry, so a count of 1 selects ScrollMode. With only
    // flags 2 and 5 set, the list is {2, 5} and the count 2; a random 7 then gives slot 1,
    // BlockMode.
    if (c.ChangeModeCount == 0) c.ChangeModeCount = 1;
}

void BackgroundChangeStep() {
    BackgroundChangeState& c = BackgroundChange;
    if (!c.ChangeEnabled) return;
    if (c.ChangeRunning) {
        RunModeStep();
        return;
    }
    // An elapsed time equal to the interval still waits.
    if (Host().ClockMs() - c.ChangeStart <= c.ChangeInterval) {
        StartDecodeAhead(c.ChangeScan, c.Folder, PluginFolder);
        return;
    }
    // A change whose picture is not decoded yet starts on the first frame it is.
    ChangePick pick;
    // When no pick is ready, ChangeStart stays put and the next frame tries again. A started
    // change gets its first mode step on the following frame.
    if (TakeReadyPick(c.ChangeScan, c.Folder, PluginFolder, pick)) StartChange(pick);
}

void FinishChange() {
    BlitFast(Display.BackPictureSurface.get(), 0, 0, 320, 240, Display.NextPictureSurface.get(), 0,
             0, CopyAll);
    EndChange();
}

// The interval counts from the end of a transition: with 10000 ms and a 2000 ms transition, starts
// lie at least 12 seconds apart.
void EndChange() {
    BackgroundChange.ChangeStart = Host().ClockMs();
    BackgroundChange.ChangeRunning = false;
}

} // namespace vunt
