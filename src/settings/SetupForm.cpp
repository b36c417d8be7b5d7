// The setup form: loading the settings file into the controls, and the writer's rules that turn
// the controls back into the stored record.
#include "settings/SetupForm.h"

#include "common/Translate.h"

#include "common/FileIo.h"
#include "common/ProgramFolder.h"
#include "settings/Password.h"
#include "settings/Settings.h"

#include <climits>
#include <cstdio>

namespace vunt {
namespace {

constexpr const char* kDefault = "default";
constexpr const char* kErrorCaption = N_("エラー");
constexpr int kFirstProbabilityField = 24; // the effects' start probabilities, SpreadA1 ..
constexpr int kLastProbabilityField = 39;  // .. MOTYAP

// A number field's range; values outside it store the replacement (zeroStores for 0).
struct NumberRange {
    int field;
    std::uint32_t low, high, replacement, zeroStores;
};

// Every Number field of the table needs a row here. zeroStores matters only where low is above 0:
// in field 23 a 0 or a 31 both store 7, while in field 43 a 0 stores 1. Elsewhere 0 is in range
// and is stored as it is.
constexpr NumberRange kNumberRanges[] = {
    {4, 0, 2147483646, 1000000, 0},
    {5, 0, 255, 255, 0},
    {6, 0, 255, 255, 0},
    {7, 0, 255, 255, 0},
    {20, 0, 255, 255, 0},
    {21, 0, 255, 255, 0},
    {22, 0, 255, 255, 0},
    {23, 1, 30, 7, 7},
    {40, 0, 2147483646, 1000000, 0},
    {43, 1, 2147483646, 1000000, 1},
};

const NumberRange* FindRange(int field) {
    for (const NumberRange& r : kNumberRanges) {
        if (r.field == field) return &r;
    }
    return nullptr;
}

// The fallback to the first row only keeps the reference valid; the fields that follow the Number
// rule all have rows of their own.
const NumberRange& RangeOf(int field) {
    const NumberRange* range = FindRange(field);
    return range != nullptr ? *range : kNumberRanges[0];
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether the file holds a byte with its top bit set (the lead byte of a double-byte character).
bool HoldsEightBitByte(std::FILE* in) {
    // Reading in blocks keeps memory use fixed whatever the size of the file, and the scan stops
    // at the first such byte.
    unsigned char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
        for (std::size_t i = 0; i < n; ++i) {
            if (buffer[i] >= 0x80) return true;
        }
    }
    return false;
}

// The word "default" is accepted without looking at the disk, so a file of that name is not
// consulted.
std::string PathRule(const std::string& text) {
    return text == kDefault || FileReadable(text) ? text : kDefault;
}

std::string TextRule(const std::string& text, std::vector<SetupMessage>& messages) {
    if (text == kDefault) return text;
    std::FILE* in = OpenReadFile(ProgramPath(text));
    if (in == nullptr) {
        messages.push_back({N_("TEXT Not Found TEXT = default"), kErrorCaption});
        return kDefault;
    }
    const bool eightBit = HoldsEightBitByte(in);
    std::fclose(in);
    if (eightBit) {
        messages.push_back({N_("TEXT have 2BYTE WORD TEXT = default"), kErrorCaption});
        return kDefault;
    }
    return text;
}

std::int32_t NumberRule(int field, const std::string& text) {
    const NumberRange& range = RangeOf(field);
    // As unsigned, a negative number lies above every high limit: -1 becomes 4294967295, so field
    // 5 stores its replacement, 255.
    const auto value = static_cast<std::uint32_t>(EditBoxValue(text));
    if (value >= range.low && value <= range.high) return static_cast<std::int32_t>(value);
    // EditBoxValue gives 0 for text that is not a number, so "abc" is treated as 0 here: field 23
    // stores 7.
    return static_cast<std::int32_t>(value == 0 ? range.zeroStores : range.replacement);
}

std::uint8_t ProbabilityRule(const SettingsField& field, const std::string& text) {
    // Only the low byte counts, read as signed. 31 is above 30 and gives the field's default; 300
    // keeps 44 and does too; 200 becomes -56, passes, and is stored as byte 200.
    const auto b = static_cast<std::int8_t>(static_cast<std::uint32_t>(EditBoxValue(text)) & 0xFF);
    return b > 30 ? field.defaultByte : static_cast<std::uint8_t>(b);
}

// A password the file holds in the clear (an old file's) is kept as its hash.
std::string KeptPassword(const std::string& stored) {
    // Hashing a hash string again would make the original password stop matching, so it is passed
    // through. Empty means no password and stays empty.
    if (stored.empty() || IsHashString(stored)) return stored;
    const std::string hash = HashPassword(stored);
    // When hashing fails the old value is kept, because an empty result would remove the password.
    return hash.empty() ? stored : hash;
}

std::string PasswordRule(const SetupForm& form, const std::string& text) {
    // The box is blank after loading, so its text alone cannot tell an untouched password from one
    // being removed. Untouched keeps the stored value; typed and left blank clears it.
    if (!form.passwordTyped) return KeptPassword(form.storedPassword);
    if (text.empty()) return {};
    const std::string hash = HashPassword(text);
    return hash.empty() ? KeptPassword(form.storedPassword) : hash;
}

std::string FolderRule(const SetupForm& form, const std::string& text,
                       const FolderPictureCheck& folderCheck) {
    if (text.empty() || !folderCheck) return {};
    // The plug-in folder comes from the form, not from the file, so the check uses the folder
    // about to be saved, cut to the same limit.
    const std::string plugins = EditBoxText(FormControl(form, kPluginFolderField).text);
    return folderCheck(text, plugins) ? text : std::string();
}

// Consumes exactly one field from the stream per call, so calls must follow file order. byte is
// set only for Byte fields.
std::string ShownText(const SettingsField& field, SettingsStream& stream, std::uint8_t& byte) {
    if (field.encoding != FieldEncoding::Byte) return ReadTextField(stream);
    byte = ReadByteField(stream);
    if (SetupFieldRule(field.number) != SetupRule::Probability) return {};
    // Shown as signed: byte 200 appears as "-56", which ProbabilityRule turns back into 200.
    return std::to_string(static_cast<std::int8_t>(byte));
}

} // namespace

void ShowRecord(SetupForm& form, std::span<const std::uint8_t> bytes) {
    SettingsStream stream;
    stream.bytes.assign(bytes.begin(), bytes.end());
    for (const SettingsField& field : SettingsFieldTable()) {
        SetupControl& control = FormControl(form, field.number);
        control = SetupControl{};
        control.text = ShownText(field, stream, control.check);
        // ShownText also leaves a probability's raw byte in check; it is cleared so that only
        // flags carry a check state.
        if (SetupFieldRule(field.number) != SetupRule::Flag) control.check = 0;
    }
    // The copy must come before the clearing, or PasswordRule would have no old value to keep.
    form.storedPassword = FormControl(form, kPasswordField).text;
    FormControl(form, kPasswordField).text.clear();
    form.passwordTyped = false;
}

SetupRule SetupFieldRule(int field) {
    switch (field) {
    case 1:
        return SetupRule::AsTyped;
    case 3:
        return SetupRule::Password;
    case 13:
        return SetupRule::TextFile;
    case 42:
        return SetupRule::Folder;
    default:
        break;
    }
    // Has to come before the encoding test below: fields 24 to 39 are Byte fields too and would
    // otherwise be taken for flags.
    if (field >= kFirstProbabilityField && field <= kLastProbabilityField)
        return SetupRule::Probability;
    const SettingsField* f = FindSettingsField(field);
    if (f == nullptr || f->encoding == FieldEncoding::Byte) return SetupRule::Flag;
    return f->encoding == FieldEncoding::Number ? SetupRule::Number : SetupRule::Path;
}

SetupControl& FormControl(SetupForm& form, int field) {
    // at() throws for a number outside the form; field 0 becomes a huge index when converted, so
    // it is caught as well.
    return form.controls.at(static_cast<std::size_t>(field - 1));
}

const SetupControl& FormControl(const SetupForm& form, int field) {
    return form.controls.at(static_cast<std::size_t>(field - 1));
}

void ShowSettings(SetupForm& form, const Settings& settings) {
    ShowRecord(form, EncodeSettings(settings));
}

void ShowDefaults(SetupForm& form) {
    ShowRecord(form, DefaultSettingsRecord());
    // The default of field 43 is shown as blank. Saving it blank reads as 0, for which NumberRule
    // stores 1, the default again.
    FormControl(form, 43).text.clear();
}

SetupForm LoadSetupForm(const std::string& folder) {
    SetupForm form;
    form.folder = folder;
    const std::string path = SettingsPath(folder);
    const std::vector<std::uint8_t> bytes = ReadSettingsBytes(path);
    if (bytes.empty()) {
        // Given no bytes, this creates a missing file but puts no record in it. The defaults are
        // only shown: until the form is saved, the next load finds an empty file and comes here
        // again.
        WriteSettingsBytes(path, {});
        ShowDefaults(form);
    } else {
        ShowRecord(form, bytes);
    }
    return form;
}

bool SetupNumberRange(int field, std::uint32_t& low, std::uint32_t& high) {
    // FindRange rather than RangeOf, so a field without a range is reported as such; low and high
    // are then left untouched.
    const NumberRange* range = FindRange(field);
    if (range == nullptr) return false;
    low = range->low;
    high = range->high;
    return true;
}

// Stricter than AtoiValue: after trimming, one foreign character makes the whole text 0, so
// "12abc" gives 0 here but 12 there. " -5 " gives -5.
std::int32_t EditBoxValue(const std::string& text) {
    std::size_t i = 0, end = text.size();
    while (i < end && IsSpace(text[i])) ++i;
    while (end > i && IsSpace(text[end - 1])) --end;
    const bool negative = i < end && text[i] == '-';
    if (i < end && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == end) return 0;
    long long value = 0;
    for (; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
        // One more than INT_MAX is let through so that "-2147483648" can be read; without a minus
        // sign that value is refused below. Testing at each digit also keeps long input from
        // overflowing value.
        if (value > static_cast<long long>(INT_MAX) + 1) return 0;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return 0;
    return static_cast<std::int32_t>(value);
}

std::string EditBoxText(const std::string& text) {
    if (text.size() <= kEditTextLimit) return text;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that no character is split. If the
    // limit falls on the second byte of a three-byte character, the cut moves back one and the
    // whole character is dropped.
    std::size_t cut = kEditTextLimit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

void NormaliseField(const SetupForm& form, int field, const FolderPictureCheck& folderCheck,
                    Settings& out, std::vector<SetupMessage>& messages) {
    const SettingsField* f = FindSettingsField(field);
    if (f == nullptr) return;
    const SetupControl& control = FormControl(form, field);
    // Cut before any rule runs, so the path, number or password that is checked is the same text
    // that gets stored.
    const std::string text = EditBoxText(control.text);
    switch (SetupFieldRule(field)) {
    case SetupRule::AsTyped:
        out.*f->text = text;
        break;
    case SetupRule::Password:
        out.*f->text = PasswordRule(form, text);
        break;
    case SetupRule::Path:
        out.*f->text = PathRule(text);
        break;
    case SetupRule::TextFile:
        out.*f->text = TextRule(text, messages);
        break;
    case SetupRule::Number:
        out.*f->numberValue = NumberRule(field, text);
        break;
    case SetupRule::Probability:
        out.*f->byte = ProbabilityRule(*f, text);
        break;
    case SetupRule::Folder:
        out.*f->text = FolderRule(form, text, folderCheck);
        break;
    case SetupRule::Flag:
        out.*f->byte = control.check != 0 ? 1 : 0;
        break;
    }
}

Settings NormaliseSetupForm(const SetupForm& form, const FolderPictureCheck& folderCheck,
                            std::vector<SetupMessage>& messages) {
    // Each of the 52 fields is then overwritten by its rule, and messages come in field order. A
    // typed password is hashed with a new salt on every call, so two results from the same form
    // can differ in Password.
    Settings out = DefaultSettings();
    for (int field = 1; field <= kSettingsFieldCount; ++field)
        NormaliseField(form, field, folderCheck, out, messages);
    return out;
}

bool SaveSetupForm(const SetupForm& form, const FolderPictureCheck& folderCheck,
                   std::vector<SetupMessage>& messages) {
    // Messages from the rules are added even when the write succeeds, so only the return value
    // tells whether the settings were saved.
    if (WriteSettingsFile(form.folder, NormaliseSetupForm(form, folderCheck, messages)))
        return true;
    messages.push_back(
        {"cannot write " + SettingsPath(form.folder) + ": the settings are not saved",
         kErrorCaption});
    return false;
}

} // namespace vunt
