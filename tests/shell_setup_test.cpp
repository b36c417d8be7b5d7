// Setup mode and the command-line settings: the marker warning before the dialog, the playlist
// browse, OK's store and messages, the folder rule's picture check, --list-settings and --set.
#include "backends/headless/HeadlessPlatform.h"
#include "common/ProgramFolder.h"
#include "settings/Password.h"
#include "settings/Settings.h"
#include "settings/SetupForm.h"
#include "shell/Entry.h"
#include "shell/SettingsCommand.h"
#include "shell/SetupMode.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Real files and folders; message boxes and the dialog recorded, the dialog run by a script.
struct SetupHost : HeadlessPlatform {
    // Boxes and the dialog go into one list, so a test can check their order as well as their
    // text.
    std::vector<std::string> events;
    // Plays the user while the dialog is open. When it is empty, the dialog closes with nothing
    // touched and OK not pressed.
    std::function<void(SetupForm&, SetupDialogActions&)> user;
    void DesktopMessageBox(const std::string& text, const std::string& caption) override {
        events.push_back("box " + text + "|" + caption);
    }
    bool ShowSetupDialog(SetupForm& form, SetupDialogActions& actions) override {
        // Recorded before the script runs, so boxes raised by the script's actions come after it
        // in the list.
        events.push_back("dialog");
        if (user) user(form, actions);
        return true;
    }
};

// A missing file gives an empty result, which the tests below use to mean that no file was made.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held and writes the bytes unchanged. The parent folder must exist
// already; a failed write is not reported.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class SetupModeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = FreshTestFolder("vunt-setup");
        // The host and Program.Folder name the same folder, because the entry functions tested
        // below are called without one.
        host.programFolder = folder.string();
        Program.Folder = host.programFolder;
        SetHost(&host);
    }
    // The host pointer is cleared before the fixture's SetupHost is destroyed.
    void TearDown() override {
        SetHost(nullptr);
        ResetProgramFolder();
        fs::remove_all(folder);
    }
    fs::path Marker() const { return folder / "xcheck.ch"; }
    fs::path Ini() const { return folder / "VuntScreenSaver.ini"; }

    fs::path folder;
    SetupHost host;
};

TEST_F(SetupModeTest, AnUncleanLastRunIsReportedBeforeTheDialogAndTheMarkerIsKept) {
    // An octal escape takes at most three digits, so "B\0010" is the state 'B', the length byte 1
    // and the digit '0', and "A\0013" ends in the digit '3'. Only the state 'A' brings the
    // warning; a missing or empty marker is no sign of an unclean end.
    struct Case {
        const char* marker; // null: no marker file
        bool warned;
    } cases[] = {{nullptr, false}, {"", false}, {"B\0010", false}, {"A\0013", true}};
    for (const Case& c : cases) {
        host.events.clear();
        fs::remove(Marker());
        if (c.marker != nullptr) WriteFile(Marker(), c.marker);
        RunSetupMode(folder.string());
        std::vector<std::string> expected = {"dialog"};
        if (c.warned)
            expected.insert(expected.begin(), "box ShutDownFailer CheckYourSystem|Error!!");
        EXPECT_EQ(host.events, expected) << (c.marker ? c.marker : "(none)");
        // Setup mode only reads the marker: its size stays the same, and a missing one is not
        // created, which reads as size 0.
        EXPECT_EQ(ReadFile(Marker()).size(), c.marker ? std::string(c.marker).size() : 0u);
    }
    EXPECT_EQ(ReadFile(Ini()).size(), 0u) << "closing the dialog writes nothing";
}

TEST_F(SetupModeTest, PlaylistBrowseDeletesTheMarkerAndOkStoresWithItsMessages) {
    WriteFile(Marker(), "B\0017");
    // Three of these bytes are above 0x7F, which makes the file double-byte text and so not
    // acceptable for TEXT.
    WriteFile(folder / "wide.txt", "\x93\xfa\x96\x7b");
    host.user = [&](SetupForm& form, SetupDialogActions& actions) {
        actions.BrowseMusic();
        // Checked inside the script, so it is the browse that deletes the marker, and with it the
        // stored position 7, before OK is pressed.
        EXPECT_FALSE(fs::exists(Marker()));
        // As the results below show, control 13 feeds TEXT and control 23 feeds TypeSpeed.
        FormControl(form, 13).text = "wide.txt";
        FormControl(form, 23).text = "12";
        actions.Accept(form);
    };
    RunSetupMode(folder.string());
    EXPECT_EQ(host.events, (std::vector<std::string>{
                               "dialog", "box TEXT have 2BYTE WORD TEXT = default|エラー"}));
    // The refused text file does not stop the save: TEXT falls back to its default, as the box
    // says, and the new TypeSpeed is stored with it.
    Settings expected = DefaultSettings();
    expected.TypeSpeed = 12;
    EXPECT_EQ(DecodeSettings(ReadFile(Ini())), expected);
}

// OK on a settings file that cannot be written (a folder in its place) tells the user so before
// the dialog ends, as --set does, instead of ending as after a save.
TEST_F(SetupModeTest, OkOnAFileThatCannotBeWrittenSaysSo) {
    // A folder at the file's path makes the write fail even when the tests run as root, where
    // permission bits would not stop it.
    fs::create_directory(Ini());
    host.user = [](SetupForm& form, SetupDialogActions& actions) { actions.Accept(form); };
    RunSetupMode(folder.string());
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"dialog", "box cannot write " + Ini().string() +
                                                      ": the settings are not saved|エラー"}));
    EXPECT_TRUE(fs::is_directory(Ini()));
}

// A name ending in ".bmp" is enough by itself: b.bmp holds plain text and still counts. The match
// is case-sensitive, so a.BMP does not. Other files count only if a plugin accepts them, which is
// why pic.dat passes with the test plugins and fails with the empty plugin folder.
TEST_F(SetupModeTest, FolderRuleAcceptsBmpNamesAndFilesAPluginAccepts) {
    const fs::path noPlugins = folder / "no-plugins";
    fs::create_directory(noPlugins);
    const std::string testPlugins = std::string(VUNT_BINARY_DIR) + "/test-plugins";
    struct Case {
        std::vector<std::string> files;
        std::string plugins;
        bool accepted;
    } cases[] = {
        {{"a.txt", "b.doc"}, noPlugins.string(), false},
        {{"a.txt", "b.bmp"}, noPlugins.string(), true},
        {{"a.BMP"}, noPlugins.string(), false},
        {{"pic.dat"}, noPlugins.string(), false},
        {{"a.txt", "pic.dat"}, testPlugins, true},
        {{"a.txt"}, testPlugins, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a folder of its own, so files from an earlier case cannot change the
        // result.
        const fs::path dir = folder / ("case" + std::to_string(n++));
        fs::create_directory(dir);
        for (const std::string& f : c.files)
            WriteFile(dir / f, f == "pic.dat" ? "TESTPIC 2 2 plain\n" : "text\n");
        EXPECT_EQ(FolderHoldsPicture(dir.string(), c.plugins), c.accepted) << dir;
    }
}

TEST_F(SetupModeTest, SetChangesOnlyTheNamedFieldsByTheRules) {
    // TEXT accepts only a readable file without bytes above 0x7F, so the file has to exist before
    // the call.
    WriteFile(folder / "story.txt", "plain text\n");
    std::string error;
    ASSERT_EQ(SetSettings(folder.string(),
                          {"TypeSpeed=12", "3D Polygon=0", "SpreadA1=-56", "TEXT=story.txt",
                           "Password=secret", "BasicColor G=0"},
                          error),
              0)
        << error;
    Settings s = DecodeSettings(ReadFile(Ini()));
    EXPECT_EQ(s.TypeSpeed, 12);
    EXPECT_EQ(s.Polygon3D, 0);
    // The setting is kept as an unsigned byte: -56 + 256 = 200 = 0xC8. The list below turns it
    // back into -56.
    EXPECT_EQ(s.SpreadA1, 0xC8);
    EXPECT_EQ(s.TEXT, "story.txt");
    EXPECT_EQ(s.BasicColorG, 0);
    // The password is stored as a hash, so it can be verified but not compared as text.
    EXPECT_TRUE(VerifyPassword(s.Password, "secret"));
    const std::string list = ListSettings(folder.string());
    EXPECT_NE(list.find("\nPassword=(set)\n"), std::string::npos);
    EXPECT_NE(list.find("\nSpreadA1=-56\n"), std::string::npos);
    EXPECT_NE(list.find("\n3D Polygon=0\n"), std::string::npos);
    // The list says only that a password is set. Neither the password nor its hash may appear in
    // it.
    EXPECT_EQ(list.find("secret"), std::string::npos);
    EXPECT_EQ(list.find("$argon2"), std::string::npos);

    // This file holds its password unhashed. It is encoded and written directly, since SetSettings
    // would hash the password.
    Settings plain = DefaultSettings();
    plain.Password = "in the clear";
    const Bytes old = EncodeSettings(plain);
    std::ofstream(Ini(), std::ios::binary)
        .write(reinterpret_cast<const char*>(old.data()), static_cast<long>(old.size()));
    // Changing an unrelated setting also replaces the unhashed password with a hash, and the same
    // password still opens it.
    ASSERT_EQ(SetSettings(folder.string(), {"TypeSpeed=3"}, error), 0);
    const std::string kept = DecodeSettings(ReadFile(Ini())).Password;
    EXPECT_TRUE(IsHashString(kept));
    EXPECT_TRUE(VerifyPassword(kept, "in the clear"));

    // An empty value removes the password instead of storing the hash of an empty one, and the
    // list then shows nothing after the equals sign.
    ASSERT_EQ(SetSettings(folder.string(), {"Password="}, error), 0);
    EXPECT_EQ(DecodeSettings(ReadFile(Ini())).Password, "");
    EXPECT_NE(ListSettings(folder.string()).find("\nPassword=\n"), std::string::npos);
}

TEST_F(SetupModeTest, SetRefusesUnknownNamesAndBadValuesAndLeavesTheFileAlone) {
    WriteFile(folder / "wide.txt", "\x82\xa0");
    std::string error;
    // Gives the file known content, so that each refusal can be checked against the same bytes.
    ASSERT_EQ(SetSettings(folder.string(), {"TypeSpeed=9"}, error), 0);
    const Bytes before = ReadFile(Ini());
    // The numbers sit just outside their ranges, such as 31 for a limit of 30, or 256 bytes for a
    // limit of 255. The "." case names the program folder itself, which holds only the text file
    // and the settings here.
    struct Case {
        std::string assignment, error;
    } cases[] = {
        {"Speed=1", "no setting is called 'Speed' (--list-settings shows them all)"},
        {"TypeSpeed", "--set takes NAME=VALUE, not 'TypeSpeed'"},
        {"TypeSpeed=31", "TypeSpeed=31 refused: TypeSpeed takes a whole number from 1 to 30"},
        {"PassTime=-5", "PassTime=-5 refused: PassTime takes a whole number from 0 to 2147483646"},
        {"ChangdTime=0", "ChangdTime=0 refused: ChangdTime takes a whole number from 1 to "
                         "2147483646"},
        {"SpreadA1=31", "SpreadA1=31 refused: SpreadA1 takes a whole number from -128 to 30 (0 "
                        "or less: never)"},
        {"DateView=2", "DateView=2 refused: DateView takes 0 or 1"},
        {"VuntPicture=missing.bmp", "VuntPicture=missing.bmp refused: no readable file of that "
                                    "name ('default' for the built-in one)"},
        {"TEXT=wide.txt",
         "TEXT=wide.txt refused: the file holds bytes above 0x7F (double-byte text)"},
        {"UseAutoBmpChange=.", "UseAutoBmpChange=. refused: the folder holds no picture the "
                               "saver can show"},
        {"SusiePlugIn=" + std::string(256, 'x'),
         "SusiePlugIn=" + std::string(256, 'x') + " refused: a setting holds at most 255 bytes"},
    };
    for (const Case& c : cases) {
        error.clear();
        // A valid change goes before the bad one in the same call. The file must stay byte for
        // byte the same, so one refused assignment cancels all of them.
        EXPECT_EQ(SetSettings(folder.string(), {"TypeSpeed=20", c.assignment}, error), 2);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ReadFile(Ini()), before) << c.assignment;
    }
}

// A run killed between a file's temporary and its rename leaves NAME.new-XXXXXX: the next start
// (the dialog's, or --set's) removes those of the program's own names, and nothing else.
TEST_F(SetupModeTest, AStartRemovesStaleTemporariesOfItsOwnFiles) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set at all.
    const std::string savedRuntime = runtime != nullptr ? runtime : "";
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1); // the lock of this test alone
    const std::vector<std::string> stale = {
        "xcheck.ch.new-a1B2c3", "VuntScreenSaver.ini.new-XyZ123", "VuntScreenSaver.wav.new-000000",
        "VuntScr.doc.new-qwerty", "VuntScreenSaver.mid.new-AAAAAA"};
    // Each name misses the pattern in one way: a suffix of three or seven characters instead of
    // six, a file that is not the program's own, ".old-" for ".new-", or no suffix at all.
    const std::vector<std::string> kept = {"xcheck.ch.new-abc", "story.txt.new-ABCDEF",
                                           "VuntScreenSaver.ini.new-ABCDEFG",
                                           "xcheck.ch.old-ABCDEF", "VuntScreenSaver.ini"};
    // Both ways of starting must clean up, so the files are made again for each pass.
    for (const bool command : {false, true}) {
        SCOPED_TRACE(command ? "--set" : "setup dialog");
        for (const std::string& name : stale) WriteFile(folder / name, "half");
        for (const std::string& name : kept) WriteFile(folder / name, "mine");
        // The name fits the pattern, six-character suffix included, but a folder must not be
        // removed. On the second pass it already exists, which create_directory does not treat as
        // an error.
        fs::create_directory(folder / "VuntScr.doc.new-FOLDER");
        if (command) {
            EXPECT_EQ(SettingsCommandEntry(false, {"TypeSpeed=9"}), 0);
        } else {
            EXPECT_EQ(SaverEntry("/c"), 0);
        }
        for (const std::string& name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
        // Only existence is checked, because --set rewrites VuntScreenSaver.ini.
        for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
        EXPECT_TRUE(fs::is_directory(folder / "VuntScr.doc.new-FOLDER"));
    }
    // A variable that was not set must be unset again; setting it to an empty string would be a
    // different state for later tests.
    if (runtime != nullptr) {
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

// A folder that does not exist is refused, also when the program folder (where a walk of a folder
// that cannot be listed looks instead) holds a picture.
TEST_F(SetupModeTest, SetRefusesAPictureFolderThatDoesNotExist) {
    // This picture is the trap: a check that fell back to the program folder would find it and
    // accept the missing folder.
    WriteFile(folder / "a.bmp", "BM");
    fs::create_directory(folder / "pictures");
    WriteFile(folder / "pictures" / "b.bmp", "BM");
    std::string error;
    EXPECT_EQ(SetSettings(folder.string(), {"UseAutoBmpChange=nowhere"}, error), 2);
    EXPECT_EQ(error, "UseAutoBmpChange=nowhere refused: no folder of that name");
    // A refused setting does not create the settings file either.
    EXPECT_FALSE(fs::exists(Ini()));
    EXPECT_EQ(SetSettings(folder.string(), {"UseAutoBmpChange=pictures"}, error), 0) << error;
    // The folder is stored by the name given, not as a full path.
    EXPECT_EQ(DecodeSettings(ReadFile(Ini())).UseAutoBmpChange, "pictures");
}

// What --set prints: one line for each refusal, control bytes in it written \xHH as
// --list-settings writes them; one line when another copy holds the lock.
TEST_F(SetupModeTest, SetPrintsOneEscapedLine) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime != nullptr ? runtime : "";
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1); // the lock of this test alone
    // The doubled backslashes stand for the visible characters of an escape such as \x1B, so the
    // only real line break in each expected line is its last character. A control byte in the
    // input can therefore neither split the line nor reach the terminal.
    const struct {
        std::vector<std::string> assignments;
        std::string line;
    } cases[] = {
        {{"TEXT=a\x1b[2Jb.txt"},
         "vunt-screensaver: TEXT=a\\x1B[2Jb.txt refused: no readable file "
         "of that name ('default' for the built-in one)\n"},
        {{"Type\rSpeed=3"},
         "vunt-screensaver: no setting is called 'Type\\x0DSpeed' "
         "(--list-settings shows them all)\n"},
        {{"TypeSpeed\n"}, "vunt-screensaver: --set takes NAME=VALUE, not 'TypeSpeed\\x0A'\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(SettingsCommandEntry(false, c.assignments), 2);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    // A second platform object on the same folder plays the other running copy by holding the
    // lock. The refusal then returns 1, while a bad assignment returns 2.
    HeadlessPlatform other;
    other.programFolder = folder.string();
    ASSERT_TRUE(other.AcquireInstanceLock());
    testing::internal::CaptureStderr();
    EXPECT_EQ(SettingsCommandEntry(false, {"TypeSpeed=3"}), 1);
    const std::string refusal = testing::internal::GetCapturedStderr();
    // Counting line breaks checks that the refusal is a single line without fixing its whole
    // wording.
    EXPECT_EQ(std::count(refusal.begin(), refusal.end(), '\n'), 1) << refusal;
    EXPECT_NE(refusal.find("another copy is running"), std::string::npos) << refusal;
    // The lock is given up while XDG_RUNTIME_DIR still names the test folder, before the variable
    // is restored and the folder removed.
    other.ReleaseInstanceLock();
    if (runtime != nullptr) {
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST_F(SetupModeTest, ListShowsTheDefaultsWithoutMakingAFile) {
    const std::string list = ListSettings(folder.string());
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // list begins with these four settings in this order.
    EXPECT_EQ(list.rfind("SusiePlugIn=\nVuntPicture=default\nPassword=\nPassTime=0\n", 0), 0u);
    EXPECT_NE(list.find("\nChangdTime=1\nMissType=1\n"), std::string::npos);
    // With no settings file, the defaults are listed without being written to disk.
    EXPECT_FALSE(fs::exists(Ini()));
}

} // namespace
} // namespace vunt
