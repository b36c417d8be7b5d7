// --check-pictures: one line for each file the slideshow's walk meets, in its order, saying which
// reader shows it or why it is refused; a folder that cannot be read is exit 1; nothing is written.
#include "backends/headless/Png.h"
#include "support/HeadlessRun.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

#include <sys/stat.h>

namespace vunt {
namespace {

class CheckPictures : public ::testing::Test {
  protected:
    void SetUp() override {
        root = FreshTestFolder("vunt-check");
        fs::create_directories(root / "run");
        setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        home = root / "home";
        pictures = root / "pictures";
        plugins = root / "plugins";
        for (const fs::path& folder : {home, pictures, plugins}) {
            fs::create_directories(folder);
            fs::permissions(folder, fs::perms::owner_all);
        }
        for (const char* name : {"reasons", "hostile"}) {
            fs::copy_file(fs::path(VUNT_BINARY_DIR) / "test-plugins" / (std::string(name) + ".spi"),
                          plugins / (std::string(name) + ".spi"));
        }
        fs::copy_file(fs::path(VUNT_BINARY_DIR) / "vunt-pictures.spi",
                      plugins / "vunt-pictures.spi");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(root);
    }

    void SetFolders(const fs::path& pictureFolder, const fs::path& pluginFolder) {
        Settings settings = DefaultSettings();
        settings.UseAutoBmpChange = pictureFolder.string();
        settings.SusiePlugIn = pluginFolder.string();
        WriteSettings(home, settings);
    }

    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        WriteText(pictures / name, std::string(bytes.begin(), bytes.end()));
    }

    // Runs the saver (not headless) with the arguments; standard output and error go to out and
    // err.
    int Run(const std::string& arguments) {
        const std::string command = std::string(VUNT_BINARY_DIR) + "/vunt-screensaver --home " +
                                    home.string() + " " + arguments + " >" +
                                    (root / "out.txt").string() + " 2>" +
                                    (root / "err.txt").string() + " </dev/null";
        const int status = std::system(command.c_str());
        out = ReadText(root / "out.txt");
        err = ReadText(root / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Every file of the run's folders with its size and time, to see that nothing was written.
    std::string Listing() const {
        std::string text;
        for (const fs::path& folder : {home, pictures, plugins, root / "run"}) {
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                text += entry.path().string();
                if (entry.is_regular_file()) {
                    text += ' ';
                    text += std::to_string(entry.file_size());
                    text += ' ';
                    text += std::to_string(entry.last_write_time().time_since_epoch().count());
                }
                text += '\n';
            }
        }
        return text;
    }

    static std::vector<std::uint8_t> Png(int width, int height) {
        const fs::path scratch =
            fs::temp_directory_path() / ("vunt-check-" + std::to_string(getpid()) + ".png");
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 200);
        WritePng(scratch.string(), width, height, rgb);
        const std::string text = ReadText(scratch);
        fs::remove(scratch);
        return {text.begin(), text.end()};
    }

    static std::vector<std::uint8_t> Text(const std::string& text) {
        return {text.begin(), text.end()};
    }

    fs::path root, home, pictures, plugins;
    std::string out, err;
};

TEST_F(CheckPictures, EachFileInTheSlideshowsOrderWithItsReaderOrItsReason) {
    const std::vector<std::uint8_t> bmp = Bmp24(16, 12, [](int x, int y) { return x * y; });
    std::vector<std::uint8_t> truncatedBmp(bmp.begin(), bmp.begin() + 80);
    std::vector<std::uint8_t> truncatedPng = Png(64, 48);
    truncatedPng.resize(truncatedPng.size() / 2);
    Write("a.png", Png(32, 24));
    Write("b.bmp", bmp);
    Write("c.bmp", truncatedBmp);
    Write("d.xyz", Text("not a picture\n"));
    Write("e.png", truncatedPng);
    Write("f.rsn", Text("REASON progressive JPEG of 80 MP: over the 50 MP limit\n"));
    Write("g.rsn", Text("REASON colour\x1B[31m red\n"));
    Write("h.hst", Text("HOSTILE ask crash"));
    Write("i.bmp", bmp);
    fs::create_directories(pictures / "j-folder");
    Write("k", Text("no extension"));
    SetFolders(pictures, plugins);
    const std::string before = Listing();

    ASSERT_EQ(Run("--check-pictures"), 0) << err;
    // The walk: a.png; b.bmp and c.bmp as BMP files; d.xyz refused, so the same change tries
    // the next files through the plug-ins, a BMP file too (i.bmp), until one decodes.
    const std::vector<std::string> expected = {
        "a.png: shown by vunt-pictures.spi",
        "b.bmp: shown by BMP reader",
        "c.bmp: refused by BMP reader: the file ends before its last row of pixels (80 of " +
            std::to_string(bmp.size()) + " bytes)",
        "d.xyz: refused: no reader takes .xyz",
        "e.png: refused by vunt-pictures.spi: ",
        "f.rsn: refused by reasons.spi: progressive JPEG of 80 MP: over the 50 MP limit",
        "g.rsn: refused by reasons.spi: colour\\x1B[31m red",
        "h.hst: refused: the plug-in broke (hostile.spi)",
        "i.bmp: shown by vunt-pictures.spi",
        "j-folder: refused: a folder, not a picture",
        "k: refused: no reader takes this file",
    };
    std::vector<std::string> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), expected.size()) << out;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The PNG reader's own words follow its prefix.
        if (expected[i].back() == ' ') {
            EXPECT_EQ(lines[i].compare(0, expected[i].size(), expected[i]), 0) << lines[i];
            EXPECT_GT(lines[i].size(), expected[i].size()) << "a reason follows";
        } else {
            EXPECT_EQ(lines[i], expected[i]);
        }
    }
    EXPECT_EQ(err, "");
    EXPECT_EQ(Listing(), before) << "nothing is written";

    // DIR over the setting; the plug-in folder still the settings'.
    fs::create_directories(root / "other");
    WriteText(root / "other" / "only.bmp", std::string(bmp.begin(), bmp.end()));
    ASSERT_EQ(Run("--check-pictures " + (root / "other").string()), 0) << err;
    EXPECT_EQ(out, "only.bmp: shown by BMP reader\n");
}

TEST_F(CheckPictures, APluginOthersMayWriteIsAnotherUsersAndNoPluginMeansNoReader) {
    Write("a.png", Png(8, 8));
    fs::permissions(plugins, fs::perms::owner_all | fs::perms::group_write);
    SetFolders(pictures, plugins);
    ASSERT_EQ(Run("--check-pictures"), 0) << err;
    EXPECT_EQ(out.rfind("a.png: refused: another user's plug-in (" + plugins.string() + "/", 0), 0u)
        << out;

    fs::create_directories(root / "empty");
    SetFolders(pictures, root / "empty");
    ASSERT_EQ(Run("--check-pictures"), 0) << err;
    EXPECT_EQ(out, "a.png: refused: no reader takes .png (no plug-in in the plug-in folder)\n");
}

TEST_F(CheckPictures, AFolderThatCannotBeReadOrARefusedCommandLineIsOneLine) {
    const fs::path missingHome = root / "no-home";
    const struct {
        std::string arguments;
        int code;
        std::string line;
    } cases[] = {
        {"--check-pictures " + (root / "missing").string(), 1,
         "vunt-screensaver: cannot read the picture folder " + (root / "missing").string()},
        {"--check-pictures", 1,
         "vunt-screensaver: no picture folder is set (UseAutoBmpChange): name one, as in "
         "--check-pictures DIR"},
        {"--check-pictures --list-settings", 2,
         "vunt-screensaver: --check-pictures goes without --list-settings and --set"},
        {"--headless --check-pictures", 2,
         "vunt-screensaver: unknown option '--check-pictures' (see --help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        home = missingHome;
        EXPECT_EQ(Run(c.arguments), c.code);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, c.line + "\n");
        EXPECT_FALSE(fs::exists(missingHome)) << "the program folder is not made";
    }
    home = missingHome;
    Write("a.bmp", Bmp24(4, 4, [](int, int) { return 0xFF0000u; }));
    EXPECT_EQ(Run("--check-pictures " + pictures.string()), 0);
    EXPECT_EQ(out, "a.bmp: shown by BMP reader\n");
    EXPECT_FALSE(fs::exists(missingHome));
    EXPECT_TRUE(fs::is_empty(root / "run"));
}

} // namespace
} // namespace vunt
