// The setup dialog's form: every settings field as its control shows it, and the rules that
// turn the controls back into a stored record.
#pragma once

#include "settings/SettingsFields.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vunt {

// How a field's control shows its value and how the value is normalised when it is stored.
enum class SetupRule : std::uint8_t {
    AsTyped,     // SusiePlugIn: the text unchanged
    Password,    // stored as a salted hash (a plain old one too); never shown
    Path,        // "default" or a file that can be read, else "default"
    TextFile,    // TEXT: the path rule plus a check for 8-bit bytes, with a message
    Number,      // a decimal number in the field's range, else the field's replacement
    Probability, // a signed byte up to 30, else the field's default
    Folder,      // empty, or a folder holding a picture the saver can show, else empty
    Flag,        // a check box: 1 when checked, else 0
};

// One control: an edit box's text, or a check box's state (the stored byte; non-zero is checked).
struct SetupControl {
    std::string text;
    std::uint8_t check = 0;
};

// The whole form. Lives while the dialog (or a command-line change) is open.
struct SetupForm {
    std::array<SetupControl, kSettingsFieldCount> controls; // entry i: field i + 1
    std::string storedPassword; // the Password field as the file holds it; never shown
    bool passwordTyped = false; // the password box was edited: its text replaces the stored value
    std::string folder;         // the settings file's folder (names resolve by ProgramPath)
};

// A message the OK command shows before the dialog ends.
struct SetupMessage {
    std::string text, caption;
};

// What the dialog's buttons do besides editing the form; the shell provides them.
class SetupDialogActions {
  public:
    virtual ~SetupDialogActions() = default;
    // The playlist browse button was pressed; runs before its chooser opens.
    virtual void BrowseMusic() = 0;
    // OK: store the form (the messages shown, the file written) before the dialog ends.
    virtual void Accept(const SetupForm& form) = 0;
};

// The folder rule's question: does folder hold a picture the saver can show (a name ending in
// "bmp", or a file a plug-in of pluginFolder accepts)?
using FolderPictureCheck =
    std::function<bool(const std::string& folder, const std::string& pluginFolder)>;

inline constexpr std::size_t kEditTextLimit = 255; // edit texts are read with a 256-byte limit
inline constexpr int kPasswordField = 3;
inline constexpr int kPluginFolderField = 1;

SetupRule SetupFieldRule(int field);
SetupControl& FormControl(SetupForm& form, int field);
const SetupControl& FormControl(const SetupForm& form, int field);

// The controls showing a record's bytes: every text (numbers too) exactly as stored, flags as
// the stored byte, probabilities as signed decimals; the password box empty and untouched.
void ShowRecord(SetupForm& form, std::span<const std::uint8_t> bytes);
// The controls showing a record: texts and numbers as stored, flags as the stored byte,
// probabilities as signed decimals; the password box empty and untouched.
void ShowSettings(SetupForm& form, const Settings& settings);
// What a fresh dialog shows: the defaults, with the ChangdTime box left empty.
void ShowDefaults(SetupForm& form);
// Opens the dialog's form on folder/VuntScreenSaver.ini; a missing or empty file is created
// empty (mode 0600) and the controls show the defaults.
SetupForm LoadSetupForm(const std::string& folder);

// The values a number field stores as typed (low to high); false for a field that is no number.
bool SetupNumberRange(int field, std::uint32_t& low, std::uint32_t& high);

// The edit box's value as a signed 32-bit integer: optional white space, an optional sign and
// digits; anything else, or a value outside 32 bits, gives 0.
std::int32_t EditBoxValue(const std::string& text);
// The control's text cut to the edit box's limit (never inside a UTF-8 sequence).
std::string EditBoxText(const std::string& text);

// Stores field's control into out by the field's rule; the TEXT rule's messages are appended.
void NormaliseField(const SetupForm& form, int field, const FolderPictureCheck& folderCheck,
                    Settings& out, std::vector<SetupMessage>& messages);
// Every field, in file order.
Settings NormaliseSetupForm(const SetupForm& form, const FolderPictureCheck& folderCheck,
                            std::vector<SetupMessage>& messages);
// OK: the normalised record written over the start of the file, which is never shortened.
// False when the file cannot be written (nothing is written then), with a message saying so
// after the rules' messages.
bool SaveSetupForm(const SetupForm& form, const FolderPictureCheck& folderCheck,
                   std::vector<SetupMessage>& messages);

} // namespace vunt
