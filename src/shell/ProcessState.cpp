// The list of every process-wide record's reset, layer by layer.
#include "shell/ProcessState.h"

#include "common/FileFault.h"
#include "common/Hosting.h"
#include "common/ProgramFolder.h"
#include "common/Random.h"
#include "common/RunPhase.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "display/Distort.h"
#include "effects/Compose.h"
#include "effects/EffectChoice.h"
#include "effects/EffectRun.h"
#include "effects/FpsOverlay.h"
#include "effects/Model.h"
#include "effects/Partition.h"
#include "effects/Rogo.h"
#include "effects/SongTitle.h"
#include "effects/Spread.h"
#include "effects/StatusOverlay.h"
#include "effects/SubWindow.h"
#include "effects/TextZoom.h"
#include "effects/Typewriter.h"
#include "effects/TypewriterText.h"
#include "pictures/BackgroundChange.h"
#include "pictures/FolderScan.h"
#include "pictures/PictureLoad.h"
#include "pictures/StartPictures.h"
#include "shell/Closing.h"
#include "shell/InScreenBox.h"
#include "shell/Opening.h"
#include "shell/PasswordPrompt.h"
#include "shell/RunLoop.h"
#include "shell/RunMarker.h"
#include "shell/RunSettings.h"
#include "shell/Shell.h"
#include "shell/WindowProc.h"
#include "sound/Music.h"
#include "sound/Playlist.h"
#include "sound/Sound.h"
#include "sound/TouchSound.h"

namespace vunt {

// Puts the process-wide records back to their program-start values by calling each owner's own
// reset, grouped by layer from common up to the shell. The pacing, fade-in and opening resets
// assign a freshly constructed state, so a field added to those structs is covered by its
// initialiser, while a new record needs a call of its own. Without this, values that run down
// once, such as OpeningCounter, would stay at their end and the title zoom would not play again.
void ResetProcessState() {
    // common
    ResetSaver();
    ResetHosting();
    ResetProgramFolder();
    ResetRandom();
    // display
    ResetDisplay();
    ResetLinePen();
    ResetDistortState();
    // pictures
    ResetPluginFolder();
    ResetFolderScans();
    ResetBackgroundChange();
    CancelStartPictures();
    // sound
    ResetMusic();
    ResetSound();
    ResetPlaylist();
    ResetTouchSound();
    // effects
    ResetCompose();
    ResetEffectRuns();
    ResetStatusOverlay();
    ResetSongTitle();
    ResetTypewriter();
    ResetTypewriterText();
    ResetWireModel();
    ResetSpread();
    ResetRogo();
    ResetMotyap();
    ResetPartition();
    ResetTextZoom();
    ResetGuruguru();
    ResetSubWindow();
    ResetWindowRotation();
    ResetEffectChoice();
    ResetFpsOverlay();
    // Empties the list that TakeRunChoices fills, so it has to run before the options are taken,
    // not after.
    ResetRunSettings();
    // shell
    ResetShell();
    // Back to Sole: a hosted copy that has ended stays Apart, and WriteCleanExitMarker writes
    // nothing in that state.
    ResetRunMarker();
    ResetFileFaults();
    // Clears DeadlineSet too, so the next FrameWait starts from the current clock and not from an
    // old deadline.
    ResetPacing();
    ResetFadeIn();
    ResetInput();
    ResetOpening();
    ResetClosing();
    ResetPasswordPrompt();
    SetModalLoopHooks(nullptr);
}

} // namespace vunt
