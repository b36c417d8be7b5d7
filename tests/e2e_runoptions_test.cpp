// The options for one run (those of xscreensaver's settings panel) change that run as their
// settings would, leave the settings file as it was, and a value the rules refuse is one line
// while the run goes on with the file's value.
#include "support/HeadlessRun.h"

#include "backends/headless/Png.h"
#include "effects/EffectTable.h"

#include <algorithm>

namespace vunt {
namespace {

class RunOptionsRun : public HeadlessRun {
  protected:
    // A settings file that reaches the running show at once, with every effect at its most
    // frequent; the bytes written, to compare after the run.
    std::string WriteBase(Settings settings) {
        fs::create_directories(home);
        settings.OpeningCut = 1;
        WriteSettings(home, settings);
        return ReadText(home / "VuntScreenSaver.ini");
    }

    int Count(const std::string& prefix) const {
        int n = 0;
        for (const TraceLine& line : lines) {
            std::istringstream words(line.events);
            for (std::string word; words >> word;) n += word.compare(0, prefix.size(), prefix) == 0;
        }
        return n;
    }

    // Runs with the options and dumps frame 400; returns its bytes.
    std::string Frame(const std::string& options) {
        fs::remove_all(root / "frames");
        EXPECT_EQ(Run("--frames 400 --seed 5 --dump " + (root / "frames").string() +
                      " --dump-frames 400 " + options),
                  0);
        return ReadText(root / "frames" / "frame-000400.png");
    }
};

TEST_F(RunOptionsRun, EachOptionChangesItsRunAndTheFileStays) {
    Settings settings = DefaultSettings();
    settings.TypeSpeed = 30;
    for (const EffectInfo& effect : EffectTable())
        settings.*(FindSettingsField(effect.fieldNumber)->byte) = 1;
    const std::string file = WriteBase(settings);
    const fs::path pictures = root / "pictures";
    fs::create_directories(pictures);
    for (const char* name : {"opening.png", "slideshow.png"})
        fs::copy_file(fs::path(VUNT_SOURCE_DIR) / "docs" / name, pictures / name);

    ASSERT_EQ(Run("--frames 600 --seed 5"), 0);
    const int slowClicks = Count("sound=click");
    EXPECT_GT(Count("effect="), 0);
    EXPECT_EQ(Count("change=load:"), 0);
    EXPECT_EQ(Count("fps="), 0);

    ASSERT_EQ(Run("--frames 600 --seed 5 --type-speed 1 --no-effects --fps --picture-folder " +
                  (pictures / "opening.png").string() + " --change-seconds 1"),
              0);
    EXPECT_EQ(ReadText(root / "stderr.txt"), "");
    EXPECT_GT(Count("sound=click"), 2 * slowClicks) << "typing at most 1 frame apart";
    EXPECT_EQ(Count("effect="), 0);
    EXPECT_GT(Count("change=load:"), 0) << "the slideshow of the folder the file is in";
    EXPECT_NE(LineWith("fps=60"), nullptr);
    EXPECT_EQ(ReadText(home / "VuntScreenSaver.ini"), file);
}

TEST_F(RunOptionsRun, TheShowDrawsWhatTheOptionsSay) {
    WriteBase(DefaultSettings());
    const std::string plain = Frame("");
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(Frame(""), plain) << "the same options give the same frame";
    for (const char* option : {"--no-date", "--no-model", "--fps", "-fps"})
        EXPECT_NE(Frame(option), plain) << option;
}

// The frame rate covers none of the show: with -fps a frame differs from the same frame without
// it only in the top-right corner beside the typewriter's window (288 to 320, 0 to 16), where
// the digits stand right-aligned, and the typed text at the top left is untouched.
TEST_F(RunOptionsRun, TheFrameRateStandsInACornerOfItsOwn) {
    WriteBase(DefaultSettings());
    const fs::path plainPng = root / "plain.png", fpsPng = root / "fps.png";
    Frame("");
    fs::copy_file(root / "frames" / "frame-000400.png", plainPng);
    Frame("-fps");
    fs::copy_file(root / "frames" / "frame-000400.png", fpsPng);
    int width = 0, height = 0, w2 = 0, h2 = 0;
    std::vector<std::uint8_t> plain, fps;
    ASSERT_TRUE(ReadPng(plainPng.string(), width, height, plain, 4096));
    ASSERT_TRUE(ReadPng(fpsPng.string(), w2, h2, fps, 4096));
    ASSERT_EQ(width, w2);
    ASSERT_EQ(height, h2);
    // The dump may be scaled up from the 320 x 240 frame: the corner in its pixels.
    const int cornerX = width * 288 / 320, cornerY = height * 16 / 240;
    int inside = 0, outside = 0, leftOfDigits = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
            if (std::equal(plain.begin() + at, plain.begin() + at + 3, fps.begin() + at)) continue;
            if (x >= cornerX && y < cornerY) {
                ++inside;
                leftOfDigits += x < width * 304 / 320; // two digits: "60"
            } else {
                ++outside;
            }
        }
    EXPECT_GT(inside, 0) << "the rate is drawn";
    EXPECT_EQ(leftOfDigits, 0) << "right-aligned: two digits at 304 to 320";
    EXPECT_EQ(outside, 0) << "nothing else of the frame changes";
}

TEST_F(RunOptionsRun, RefusedValuesAreOneLineAndTheFileDecides) {
    const std::string file = WriteBase(DefaultSettings());
    const std::string plain = Frame("");
    const struct {
        std::string options, line;
    } cases[] = {
        {"--type-speed 31", "TypeSpeed=31 refused: TypeSpeed takes a whole number from 1 to 30"},
        {"--model /nonexistent.model", "PolygonFile=/nonexistent.model refused"},
        {"--picture-folder " + root.string(), "the folder holds no picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(Frame(c.options), plain);
        const std::string error = ReadText(root / "stderr.txt");
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
        EXPECT_NE(error.find("this run keeps the settings file's value"), std::string::npos);
    }
    EXPECT_EQ(ReadText(home / "VuntScreenSaver.ini"), file);
    for (const char* bad : {"--type-speed fast", "--change-seconds 0", "--picture-folder"}) {
        EXPECT_EQ(Run(std::string("--frames 5 ") + bad), 2) << bad;
    }
}

} // namespace
} // namespace vunt
