// The setup form: what each typed text stores, the fresh dialog, showing and storing again.
#include "common/ProgramFolder.h"
#include "settings/Password.h"
#include "settings/Settings.h"
#include "settings/SetupForm.h"
#include "settings/SetupTemplate.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Stream buffer iterators copy raw bytes without skipping white space; a file that cannot be
// opened gives an empty vector.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next call reads it.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A field's stored value as text: a text as it is, a number's digits, a byte in decimal.
std::string Stored(const Settings& s, int field) {
    // Tries the member pointers in turn: text, then number, then byte. The cast prints a number
    // unsigned, so a stored -1 would read 4294967295.
    const SettingsField& f = *FindSettingsField(field);
    if (f.text) return s.*f.text;
    if (f.numberValue) return std::to_string(static_cast<std::uint32_t>(s.*f.numberValue));
    return std::to_string(s.*f.byte);
}

// Gives each test a fresh folder with one file for each outcome of the file rules: plain text,
// empty, bytes above 0x7F, a picture name and a subfolder. Store pushes one typed text through one
// field's rule.
class SetupFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = FreshTestFolder("vunt-setupform");
        form.folder = folder.string();
        // The program folder is global state, set to the same folder as the form's; TearDown
        // resets it so that later tests don't inherit a deleted folder.
        Program.Folder = form.folder;
        WriteFile(folder / "plain.txt", "hello\r\nworld\r\n");
        WriteFile(folder / "empty.txt", "");
        WriteFile(folder / "wide.txt", "abc\x82\xa0");
        WriteFile(folder / "pic.bmp", "BM");
        fs::create_directory(folder / "sub");
    }
    void TearDown() override {
        ResetProgramFolder();
        fs::remove_all(folder);
    }

    // Types text into field's box and stores that one field.
    std::string Store(int field, const std::string& text) {
        // The box keeps its text after the call and messages keep piling up, but the settings
        // start from the defaults each time, so no stored value leaks into the next case.
        FormControl(form, field).text = text;
        Settings out = DefaultSettings();
        NormaliseField(form, field, folderCheck, out, messages);
        return Stored(out, field);
    }

    fs::path folder;
    SetupForm form;
    std::vector<SetupMessage> messages;
    std::vector<std::string> asked; // "folder|plug-in folder" of each folder-rule question
    // Stands in for the real folder check: it accepts the name "pictures" alone and records each
    // question, so tests can see both the answer's effect and whether it was asked at all.
    FolderPictureCheck folderCheck = [this](const std::string& f, const std::string& plugins) {
        asked.push_back(f + "|" + plugins);
        return f == "pictures";
    };
};

// Each row is a field number, the typed text and the stored result. Field 4 takes text outside the
// signed 32-bit range as 0, like letters, but replaces 2147483647 and negatives with 1000000.
// Field 23 keeps 1 to 30 and otherwise stores 7.
TEST_F(SetupFormTest, TypedTextStoresByTheFieldsRule) {
    const std::string abs = (folder / "pic.bmp").string();
    const std::string longText(300, 'x');
    struct Case {
        int field;
        std::string typed, stored;
    } cases[] = {
        {1, "any/folder", "any/folder"},
        {1, longText, std::string(255, 'x')},
        {2, "default", "default"},
        {2, "", "default"},
        {2, "missing.bmp", "default"},
        {2, abs, abs},
        {2, "pic.bmp", "pic.bmp"},
        {2, "sub", "default"},
        {2, "Default", "default"},
        {15, "plain.txt", "plain.txt"},
        {4, "2147483646", "2147483646"},
        {4, "2147483647", "1000000"},
        {4, "-5", "1000000"},
        {4, "letters", "0"},
        {4, "2147483648", "0"},
        {4, " 12 ", "12"},
        {40, "12abc", "0"},
        {5, "256", "255"},
        {5, "-1", "255"},
        {6, "200", "200"},
        {22, "255", "255"},
        {23, "0", "7"},
        {23, "31", "7"},
        {23, "30", "30"},
        {23, "1", "1"},
        {43, "", "1"},
        {43, "0", "1"},
        {43, "-1", "1000000"},
        {43, "2147483647", "1000000"},
        {43, "5000", "5000"},
        {24, "30", "30"},
        {24, "31", "11"},
        {29, "31", "14"},
        {24, "-1", "255"},
        {24, "200", "200"},
        {24, "286", "30"},
        {24, "300", "11"},
        {24, "-128", "128"},
        {24, "x", "0"},
        {42, "", ""},
        {42, "pictures", "pictures"},
        {42, "texts", ""},
    };
    // Field 24's results are those of a signed byte capped at 30: 286 is 256 + 30 and stores 30;
    // 300 leaves 44, above the cap, and stores 11; 200 counts as -56, so it stays. Field 29 has
    // the same cap but falls back to 14.
    for (const Case& c : cases) {
        EXPECT_EQ(Store(c.field, c.typed), c.stored) << "field " << c.field << " typed " << c.typed;
    }
    // The fallbacks above are silent, a missing picture included; the text field 13 does report
    // its own.
    EXPECT_TRUE(messages.empty());
}

TEST_F(SetupFormTest, TextRuleStoresReadable7BitFilesAndSaysWhyOthersAreDefault) {
    struct Case {
        std::string typed, stored, message;
    } cases[] = {
        {"default", "default", ""},
        {"plain.txt", "plain.txt", ""},
        {"empty.txt", "empty.txt", ""},
        {"missing.txt", "default", "TEXT Not Found TEXT = default"},
        {"sub", "default", "TEXT Not Found TEXT = default"},
        {"wide.txt", "default", "TEXT have 2BYTE WORD TEXT = default"},
    };
    for (const Case& c : cases) {
        // Store only appends messages, so a message from the previous case would be counted here
        // without this.
        messages.clear();
        EXPECT_EQ(Store(13, c.typed), c.stored) << c.typed;
        if (c.message.empty()) {
            EXPECT_TRUE(messages.empty()) << c.typed;
        } else {
            // Stops the test before messages[0] is read from an empty list.
            ASSERT_EQ(messages.size(), 1u) << c.typed;
            EXPECT_EQ(messages[0].text, c.message);
            EXPECT_EQ(messages[0].caption, "エラー");
        }
    }
}

TEST_F(SetupFormTest, FolderRuleAsksWithThePluginFolderBoxAsItIsNow) {
    // Only the box is changed here; field 1 is never stored, so the rule must read the form and
    // not the settings.
    FormControl(form, 1).text = "my plugins";
    Store(42, "pictures");
    Store(42, "");
    // One entry for two calls: an empty folder name is stored without asking the check.
    EXPECT_EQ(asked, std::vector<std::string>{"pictures|my plugins"});
}

// Any nonzero check state, 2 and 255 included, is stored as 1. The text that Store writes into the
// box has no bearing on a flag.
TEST_F(SetupFormTest, FlagsStoreOneWhenChecked) {
    for (std::uint8_t check : {0, 1, 2, 255}) {
        FormControl(form, 41).check = check;
        EXPECT_EQ(Store(41, ""), check != 0 ? "1" : "0");
    }
}

TEST_F(SetupFormTest, FreshDialogCreatesAnEmptyFileAndOkStoresTheDefaultRecord) {
    SetupForm fresh = LoadSetupForm(form.folder);
    const fs::path file = folder / "VuntScreenSaver.ini";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    // The mask drops bits outside the ordinary permissions; what remains must be read and write
    // for the owner alone.
    EXPECT_EQ((fs::status(file).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
    // Field 43 starts out empty, and its rule turns an empty text into 1 when the form is saved.
    EXPECT_EQ(FormControl(fresh, 43).text, "");
    EXPECT_EQ(FormControl(fresh, 6).text, "200");
    EXPECT_EQ(FormControl(fresh, 24).text, "11");
    EXPECT_EQ(FormControl(fresh, 8).check, 0);
    EXPECT_EQ(FormControl(fresh, 9).check, 1);
    // Loading left the file empty; saving the untouched form must write exactly the default
    // record, so each value shown has to survive its own field's rule.
    ASSERT_TRUE(SaveSetupForm(fresh, folderCheck, messages));
    const std::span<const std::uint8_t> record = DefaultSettingsRecord();
    EXPECT_EQ(ReadFile(file), Bytes(record.begin(), record.end()));
}

TEST_F(SetupFormTest, StoredValuesAreShownAsStoredAndStoredAgainUnchanged) {
    Settings s = DefaultSettings();
    // Shown as a signed byte: 0xC8 is 200, and 200 - 256 gives the -56 expected below. Saving
    // takes -56 back to 200, which is why the round trip changes nothing.
    s.SpreadA1 = 0xC8;
    s.MOTYAP = 0xFF;
    s.OpeningCut = 1;
    s.DateView = 0;
    // Must name a file that exists in the test folder, or saving would store "default" and the
    // bytes would differ.
    s.TEXT = "plain.txt";
    s.SusiePlugIn = "plugins";
    s.TypeSpeed = 30;
    Bytes bytes = EncodeSettings(s);
    // Bytes after the record must outlive a save, so the record has to be written over the start
    // of the file without cutting the rest off.
    const std::string tail = "longer file tail";
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    const fs::path file = folder / "VuntScreenSaver.ini";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));

    SetupForm loaded = LoadSetupForm(form.folder);
    EXPECT_EQ(FormControl(loaded, 24).text, "-56");
    EXPECT_EQ(FormControl(loaded, 39).text, "-1");
    EXPECT_EQ(FormControl(loaded, 23).text, "30");
    EXPECT_EQ(FormControl(loaded, 8).check, 1);
    ASSERT_TRUE(SaveSetupForm(loaded, folderCheck, messages));
    EXPECT_EQ(ReadFile(file), bytes);
}

TEST_F(SetupFormTest, NumbersAreShownAsTheirStoredText) {
    Settings s = DefaultSettings();
    Bytes bytes = EncodeSettings(s);
    // PassTime (field 4) starts at byte 10: "0" becomes " 7x".
    ASSERT_EQ(bytes[10], 1);
    // This byte is the text's length. It must grow from 1 to 3 along with the text, or the fields
    // that follow would be read from the wrong place.
    bytes[10] = 3;
    const Bytes text = {' ', '7', 'x'};
    bytes.erase(bytes.begin() + 11);
    bytes.insert(bytes.begin() + 11, text.begin(), text.end());
    std::ofstream(folder / "VuntScreenSaver.ini", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    // The box shows the stored characters themselves, blank and letter included, not a number
    // parsed from them.
    EXPECT_EQ(FormControl(LoadSetupForm(form.folder), 4).text, " 7x");
}

TEST_F(SetupFormTest, PasswordBoxNeverShowsTheStoredValueAndKeepsItUntilTyped) {
    Settings s = DefaultSettings();
    s.Password = HashPassword("secret");
    ShowSettings(form, s);
    EXPECT_EQ(FormControl(form, kPasswordField).text, "");
    // With passwordTyped unset, an empty box means untouched, so the stored hash comes back
    // unchanged and isn't hashed anew.
    EXPECT_EQ(Store(kPasswordField, ""), s.Password);

    s.Password = "plain";
    ShowSettings(form, s);
    const std::string kept = Store(kPasswordField, "");
    EXPECT_TRUE(IsHashString(kept)) << "a password in the clear is stored as its hash";
    EXPECT_TRUE(VerifyPassword(kept, "plain"));

    // From here on the box's text counts as the user's own. The same empty box that kept the
    // password above now clears it, as the last check shows.
    form.passwordTyped = true;
    const std::string typed = Store(kPasswordField, "other");
    EXPECT_NE(typed, "other");
    EXPECT_TRUE(VerifyPassword(typed, "other"));
    EXPECT_FALSE(VerifyPassword(typed, "secret"));
    EXPECT_EQ(Store(kPasswordField, ""), "");
}

TEST(EditBoxText, CutsAtTheLimitOutsideACharacter) {
    const std::string ascii(300, 'a');
    EXPECT_EQ(EditBoxText(ascii).size(), 255u);
    std::string wide;
    for (int i = 0; i < 100; ++i) wide += "あ"; // three bytes each
    // 85 characters of three bytes fill the 255 bytes exactly.
    EXPECT_EQ(EditBoxText(wide).size(), 255u);
    // The leading byte shifts the characters: 1 + 84 * 3 is 253, and one more would end at 256, so
    // the cut falls before it.
    EXPECT_EQ(EditBoxText("x" + wide).size(), 253u);
}

} // namespace
} // namespace vunt

namespace vunt {
namespace {

// Walks the control table once, counting kinds and fields and collecting the ids that can take the
// focus, then compares these with the tab order.
TEST(SetupTemplate, EveryFieldHasOneControlOfItsKindAndEveryControlATabStop) {
    int counts[5] = {};
    // Fields are numbered from 1, so slot 0 stays unused.
    int perField[kSettingsFieldCount + 1] = {};
    std::vector<int> stops;
    for (const DialogControl& c : SetupControls()) {
        ++counts[static_cast<int>(c.kind)];
        if (c.kind != ControlKind::Label) stops.push_back(c.id);
        if (c.kind == ControlKind::Edit || c.kind == ControlKind::Check) {
            // These bounds must be asserted before the field number is used as an index.
            ASSERT_GE(c.field, 1);
            ASSERT_LE(c.field, kSettingsFieldCount);
            ++perField[c.field];
            // Holds in both directions: a flag field needs a check box, and a check box may only
            // serve a flag field.
            EXPECT_EQ(c.kind == ControlKind::Check, SetupFieldRule(c.field) == SetupRule::Flag)
                << c.id;
        }
        if (c.kind == ControlKind::Check) {
            EXPECT_STREQ(c.text, FindSettingsField(c.field)->name);
        }
        if (c.kind == ControlKind::Browse) {
            // A Browse control names its edit box by id; the lookup has to succeed before the kind
            // is read through the pointer.
            ASSERT_NE(FindSetupControl(c.target), nullptr) << c.id;
            EXPECT_EQ(FindSetupControl(c.target)->kind, ControlKind::Edit) << c.id;
        }
        EXPECT_LE(c.x + c.width, kSetupWidth) << c.id;
        EXPECT_LE(c.y + c.height, kSetupHeight) << c.id;
    }
    // The totals are in the order of ControlKind's values, so adding a control or reordering the
    // enum means updating them.
    EXPECT_EQ(std::vector<int>(counts, counts + 5), (std::vector<int>{40, 36, 16, 9, 2}));
    for (int field = 1; field <= kSettingsFieldCount; ++field)
        EXPECT_EQ(perField[field], 1) << field;
    std::vector<int> order(SetupTabOrder().begin(), SetupTabOrder().end());
    // Sorting both lists compares them as sets that keep duplicates: an id missing from the tab
    // order or listed twice makes them differ.
    std::sort(order.begin(), order.end());
    std::sort(stops.begin(), stops.end());
    EXPECT_EQ(order, stops);
    EXPECT_EQ(SetupTabOrder()[0], kOkId);
}

} // namespace
} // namespace vunt
