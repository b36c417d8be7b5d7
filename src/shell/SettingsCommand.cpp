// Settings from the command line, through the same form and rules as the setup dialog.
#include "shell/SettingsCommand.h"

#include "common/FileIo.h"
#include "common/ProgramFolder.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "settings/SetupForm.h"
#include "shell/SetupMode.h"

#include <cstdio>

namespace vunt {
namespace {

// Lists and changes settings by filling the setup form from the settings file and working on its
// controls. For a change, ChangeSettings first puts all assignments into the form, then has
// NormaliseField carry each one into the record and compares what was stored with what was asked.
// One refusal ends the whole call, and SetSettings writes the file only after every assignment has
// passed. SettingsCommandEntry wraps this in the instance lock and turns the result into an exit
// code.
constexpr const char* kTextNotFound = "TEXT Not Found TEXT = default";

// Exact, case-sensitive match; null when there is none. The result points into the field table,
// and ChangeSettings keeps such pointers and compares them to recognise a field.
const SettingsField* FieldNamed(const std::string& name) {
    for (const SettingsField& field : SettingsFieldTable()) {
        if (name == field.name) return &field;
    }
    return nullptr;
}

// The form on the file's record, or on the default record when the file is missing or empty.
SetupForm FormOnFile(const std::string& folder, std::vector<std::uint8_t>& bytes) {
    SetupForm form;
    form.folder = folder;
    // The bytes also go back to the caller, so ChangeSettings decodes the same record the form
    // shows.
    bytes = ReadSettingsBytes(SettingsPath(folder));
    if (bytes.empty()) {
        const std::span<const std::uint8_t> record = DefaultSettingsRecord();
        bytes.assign(record.begin(), record.end());
    }
    ShowRecord(form, bytes);
    return form;
}

// Control bytes would break the one-line form: they are shown as \xHH.
std::string OneLine(const std::string& text) {
    std::string out;
    // Unsigned, so that bytes from 0x80 up compare above 0x20 and pass unchanged; a newline comes
    // out as \x0A.
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        out += escaped;
    }
    return out;
}

std::string ShownValue(const SetupForm& form, const SettingsField& field) {
    const SetupControl& control = FormControl(form, field.number);
    switch (SetupFieldRule(field.number)) {
    case SetupRule::Password:
        // Tells only whether a password is stored, not what it is.
        return form.storedPassword.empty() ? "" : "(set)";
    case SetupRule::Flag:
        return std::to_string(control.check);
    default:
        return OneLine(control.text);
    }
}

// Puts the value into the field's control; false (with the reason) when it is not for the field.
bool Assign(SetupForm& form, const SettingsField& field, const std::string& value,
            std::string& reason) {
    SetupControl& control = FormControl(form, field.number);
    const SetupRule rule = SetupFieldRule(field.number);
    if (rule == SetupRule::Flag) {
        if (value != "0" && value != "1") {
            reason = std::string(field.name) + " takes 0 or 1";
            return false;
        }
        control.check = value == "1" ? 1 : 0;
        return true;
    }
    if (value.size() > kEditTextLimit) {
        reason = "a setting holds at most 255 bytes";
        return false;
    }
    control.text = value;
    // Marks the password as newly given; ChangeSettings reads this flag at its end.
    if (rule == SetupRule::Password) form.passwordTyped = true;
    return true;
}

std::string StoredText(const Settings& s, const SettingsField& field) {
    if (field.text) return s.*field.text;
    if (field.numberValue) return std::to_string(static_cast<std::uint32_t>(s.*field.numberValue));
    // Read as signed, so a stored byte of 251 gives "-5" and matches the value as it was typed.
    return std::to_string(static_cast<std::int8_t>(s.*field.byte));
}

// Whether folder (resolved as the program resolves names) can be listed. A walk of a folder that
// cannot be listed looks in the program folder instead, so the picture check alone would take a
// missing folder for the program folder.
bool FolderExists(const std::string& folder) {
    std::vector<FolderEntry> entries;
    return Host().ListFolder(ProgramPath(folder), entries);
}

// Why the rule did not store the value as given; empty when it did.
std::string Refusal(const SettingsField& field, const std::string& value, const Settings& stored,
                    const std::vector<SetupMessage>& messages) {
    const SetupRule rule = SetupFieldRule(field.number);
    // These rules have no refusal here; for a flag, Assign has already turned away anything but 0
    // and 1.
    if (rule == SetupRule::Password || rule == SetupRule::Flag || rule == SetupRule::AsTyped)
        return {};
    if (rule == SetupRule::Folder && !value.empty() && !FolderExists(value))
        return "no folder of that name";
    // The stored text must equal the given one exactly. A field kept as a number reads back
    // without leading zeros, so 007 does not match 7 and is refused.
    if (StoredText(stored, field) == value) return {};
    const std::string name = field.name;
    std::uint32_t low = 0, high = 0;
    switch (rule) {
    case SetupRule::Number:
        SetupNumberRange(field.number, low, high);
        return name + " takes a whole number from " + std::to_string(low) + " to " +
               std::to_string(high);
    case SetupRule::Probability:
        return name + " takes a whole number from -128 to 30 (0 or less: never)";
    case SetupRule::Folder:
        return "the folder holds no picture the saver can show";
    case SetupRule::TextFile:
        // The last message tells the two failures apart: any text other than the not-found one is
        // reported as double-byte text.
        if (!messages.empty() && messages.back().text != kTextNotFound)
            return "the file holds bytes above 0x7F (double-byte text)";
        return "no readable file of that name ('default' for the built-in one)";
    default:
        return "no readable file of that name ('default' for the built-in one)";
    }
}

} // namespace

std::string ListSettings(const std::string& folder) {
    std::vector<std::uint8_t> bytes;
    const SetupForm form = FormOnFile(folder, bytes);
    std::string out;
    for (const SettingsField& field : SettingsFieldTable())
        out += std::string(field.name) + "=" + ShownValue(form, field) + "\n";
    return out;
}

// Returns 0, or 2 with the reason in error. After a 2 the record may already hold some of the
// changes, so callers must not use it.
int ChangeSettings(const std::string& folder, const std::vector<std::string>& assignments,
                   Settings& record, std::string& error) {
    std::vector<std::uint8_t> bytes;
    SetupForm form = FormOnFile(folder, bytes);
    record = DecodeSettings(bytes);
    std::vector<std::pair<const SettingsField*, std::string>> changes;
    for (const std::string& assignment : assignments) {
        // Split at the first '=', so a value may hold more of them: NAME=a=b gives the value a=b.
        // Without any, substr takes the whole text as the name, and the test below refuses it.
        const std::string::size_type eq = assignment.find('=');
        const SettingsField* field = FieldNamed(assignment.substr(0, eq));
        std::string reason;
        if (eq == std::string::npos) {
            error = "--set takes NAME=VALUE, not '" + assignment + "'";
            return 2;
        }
        if (field == nullptr) {
            error = "no setting is called '" + assignment.substr(0, eq) +
                    "' (--list-settings shows them all)";
            return 2;
        }
        if (!Assign(form, *field, assignment.substr(eq + 1), reason)) {
            error = assignment + " refused: " + reason;
            return 2;
        }
        // The last assignment to a field wins. The control holds only the newest value, so after
        // NAME=5 and NAME=9 a kept 5 would be compared with the stored 9 and refused.
        std::erase_if(changes, [field](const auto& change) { return change.first == field; });
        changes.emplace_back(field, assignment.substr(eq + 1));
    }
    // A second pass, so that a malformed assignment or unknown name is reported before any field
    // rule runs.
    for (const auto& [field, value] : changes) {
        std::vector<SetupMessage> messages;
        NormaliseField(form, field->number, FolderHoldsPicture, record, messages);
        const std::string reason = Refusal(*field, value, record, messages);
        if (!reason.empty()) {
            error = std::string(field->name) + "=" + value + " refused: " + reason;
            return 2;
        }
    }
    std::vector<SetupMessage> none;
    // An assigned password went through its rule in the loop above; without one, the field goes
    // through it here.
    if (!form.passwordTyped)
        NormaliseField(form, kPasswordField, FolderPictureCheck(), record, none);
    return 0;
}

// Returns 0 when written, 2 when an assignment is refused and 1 when the file cannot be written.
int SetSettings(const std::string& folder, const std::vector<std::string>& assignments,
                std::string& error) {
    Settings record;
    const int code = ChangeSettings(folder, assignments, record, error);
    if (code != 0) return code;
    if (!WriteSettingsFile(folder, record)) {
        error = "cannot write " + SettingsPath(folder);
        return 1;
    }
    return 0;
}

int SettingsCommandEntry(bool list, const std::vector<std::string>& assignments) {
    Program.Folder = Host().ProgramFolder();
    const std::string& folder = Program.Folder;
    // Listing only reads, so it is done before the lock is asked for.
    if (list) {
        std::fputs(ListSettings(folder).c_str(), stdout);
        return 0;
    }
    // The lock says itself, in one line, why it is not had.
    if (!Host().AcquireInstanceLock()) return 1;
    // Done while the lock is held, as is the write that follows.
    RemoveStaleTemporaries(folder);
    std::string error;
    const int code = SetSettings(folder, assignments, error);
    Host().ReleaseInstanceLock();
    // The error can quote the user's own text, so its control bytes are escaped to keep the report
    // on one line.
    if (code != 0) std::fprintf(stderr, "vunt-screensaver: %s\n", OneLine(error).c_str());
    return code;
}

} // namespace vunt
