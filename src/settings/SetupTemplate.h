// The setup dialog's template: caption, size, every control with its place in dialog units, the
// field it shows, and the tab order.
#pragma once

#include "common/Translate.h"

#include <cstdint>
#include <span>

namespace vunt {

enum class ControlKind : std::uint8_t { Label, Edit, Check, Browse, Button };

// What a browse button opens, and with which title, filter and default extension.
enum class Chooser : std::uint8_t { None, Bitmap, Text, Wave, Playlist, Folder };

struct DialogControl {
    ControlKind kind;
    int id;           // the template's control id (0 for the unnamed static texts)
    const char* text; // label, check box or button text; empty for edit boxes
    int x, y, width, height;
    int field = 0;           // edit and check boxes: the settings field (1 to 52)
    bool digitsOnly = false; // edit boxes that refuse anything but digits
    bool masked = false;     // the password box
    int target = 0;          // browse buttons: the id of the edit box the choice goes into
    Chooser chooser = Chooser::None;
};

struct ChooserFilter {
    const char* title;
    const char* description; // the first filter pair; the second is every file
    const char* pattern;
    const char* extension; // the default extension
};

inline constexpr const char* kSetupCaption = N_("VuntScreenSaverSetUp");
inline constexpr const char* kAllFilesDescription = N_("全てのファイル");
inline constexpr const char* kFolderChooserTitle = N_("フォルダの選択");
inline constexpr int kSetupWidth = 318;  // dialog units
inline constexpr int kSetupHeight = 227; // dialog units
inline constexpr int kOkId = 1028;
inline constexpr int kCancelId = 1027;

// The 103 controls of the template.
std::span<const DialogControl> SetupControls();
// The ids of every control but the static texts, in tab order (the order of the template).
std::span<const int> SetupTabOrder();
// The control with id (not a static text); null for none.
const DialogControl* FindSetupControl(int id);
// The file chooser of a browse button (Bitmap, Text, Wave or Playlist).
const ChooserFilter& ChooserFilterOf(Chooser chooser);

} // namespace vunt
