// Picture loading: built-in bitmaps, BMP files stretched, plug-in search and decoding, fall-backs.
#include "backends/headless/HeadlessPlatform.h"
#include "backends/headless/Png.h"
#include "common/ProgramFolder.h"
#include "display/Display.h"
#include "pictures/PictureLoad.h"
#include "resources/BuiltIn.h"
#include "support/Golden.h"
#include "support/TestPictures.h"

#include "vunt/picture_plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// What the in-test plug-in "fake.spi" hands out: a result and two blocks (null when absent).
struct FakeDecode {
    int result = VUNT_PICTURE_OK;
    // An absent block reaches the loader as an empty one, since the host below replaces nullopt
    // with no bytes.
    std::optional<Bytes> info, bits;
};
// Not owned: it points into the table of the running test. It must be set before a picture is
// asked of fake.spi, because the host reads it without a check.
const FakeDecode* CurrentFakeDecode = nullptr;

// The real POSIX services, with the executable placed where a test says and plug-in calls
// counted. A plug-in named fake.spi is served from inside the test.
class CountingHost : public HeadlessPlatform {
  public:
    std::string executable;
    // Counts both questions to a plug-in, whether it accepts a picture and the request to decode
    // it. A picture that one plug-in accepts and then decodes therefore adds 2, and one it
    // declines adds 1.
    int calls = 0;
    std::string ExecutablePath() override { return executable; }
    PluginReply PluginIsSupported(const std::string& plugin, const std::string& picture) override {
        ++calls;
        return PosixPlatform::PluginIsSupported(plugin, picture);
    }
    PluginReply PluginGetPicture(const std::string& plugin, const std::string& picture) override {
        ++calls;
        // Only the file name is compared, so the fake answers from whatever folder the loader puts
        // before it, and no such file needs to exist.
        if (fs::path(plugin).filename() != "fake.spi")
            return PosixPlatform::PluginGetPicture(plugin, picture);
        PluginReply reply{PluginOutcome::Answered, CurrentFakeDecode->result, {}, {}, {}};
        // A failed result comes back with both blocks empty, even if the case supplied some.
        if (reply.result == VUNT_PICTURE_OK) {
            reply.info = CurrentFakeDecode->info.value_or(Bytes{});
            reply.bits = CurrentFakeDecode->bits.value_or(Bytes{});
        }
        return reply;
    }
};

// Quadrants: yellow, green over red, blue (16 x 16, as a JPEG of quality 90).
const Bytes kQuadrantsJpeg = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02, 0x02, 0x03,
    0x03, 0x03, 0x03, 0x04, 0x03, 0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04, 0x05, 0x0A, 0x07,
    0x07, 0x06, 0x08, 0x0C, 0x0A, 0x0C, 0x0C, 0x0B, 0x0A, 0x0B, 0x0B, 0x0D, 0x0E, 0x12, 0x10, 0x0D,
    0x0E, 0x11, 0x0E, 0x0B, 0x0B, 0x10, 0x16, 0x10, 0x11, 0x13, 0x14, 0x15, 0x15, 0x15, 0x0C, 0x0F,
    0x17, 0x18, 0x16, 0x14, 0x18, 0x12, 0x14, 0x15, 0x14, 0xFF, 0xDB, 0x00, 0x43, 0x01, 0x03, 0x04,
    0x04, 0x05, 0x04, 0x05, 0x09, 0x05, 0x05, 0x09, 0x14, 0x0D, 0x0B, 0x0D, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0xFF, 0xC0,
    0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
    0x01, 0xFF, 0xC4, 0x00, 0x1F, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x0A, 0x0B, 0xFF, 0xC4, 0x00, 0xB5, 0x10, 0x00, 0x02, 0x01, 0x03, 0x03, 0x02, 0x04, 0x03, 0x05,
    0x05, 0x04, 0x04, 0x00, 0x00, 0x01, 0x7D, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21,
    0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23,
    0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17,
    0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A,
    0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,
    0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
    0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7,
    0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5,
    0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1,
    0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFF, 0xC4, 0x00, 0x1F, 0x01, 0x00, 0x03,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0xFF, 0xC4, 0x00, 0xB5, 0x11, 0x00,
    0x02, 0x01, 0x02, 0x04, 0x04, 0x03, 0x04, 0x07, 0x05, 0x04, 0x04, 0x00, 0x01, 0x02, 0x77, 0x00,
    0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15,
    0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26, 0x27,
    0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88,
    0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6,
    0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4,
    0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,
    0xFA, 0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0xFD,
    0x05, 0xAF, 0x8D, 0x6B, 0xE3, 0x9A, 0xF0, 0x2A, 0xFC, 0xAB, 0xC1, 0xEF, 0xA3, 0xCF, 0xFA, 0xE9,
    0xF5, 0xFF, 0x00, 0xF8, 0x55, 0xF6, 0x3E, 0xC7, 0xD9, 0x7F, 0xCB, 0x9E, 0x6B, 0xF3, 0x7B, 0x4F,
    0xFA, 0x7B, 0x1B, 0x5B, 0x97, 0xCE, 0xF7, 0x3B, 0x7C, 0x7D, 0xF0, 0xA3, 0xEA, 0xFF, 0x00, 0xD9,
    0x7F, 0xED, 0xD7, 0xBF, 0xB6, 0xFF, 0x00, 0x97, 0x7F, 0xF5, 0xEB, 0xFB, 0xE7, 0xFF, 0xD9,
};

class PictureLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        // The display, the program folder, the plug-in folder and the host are shared by the whole
        // process. SetUp sets all four and TearDown puts them back, so no test sees what another
        // left.
        ResetDisplay();
        root_ =
            fs::temp_directory_path() / ("vunt-pictures-" + std::to_string(std::random_device{}()));
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "plugins");
        host_.programFolder = (root_ / "home").string();
        Program.Folder = host_.programFolder;
        host_.executable = (root_ / "home" / "vunt-screensaver").string();
        // The host is a member of the fixture and goes away with it, which is why TearDown has to
        // withdraw the pointer.
        SetHost(&host_);
        PluginFolder = (root_ / "plugins").string();
    }
    void TearDown() override {
        SetHost(nullptr);
        ResetProgramFolder();
        PluginFolder.clear();
        fs::remove_all(root_);
        ResetDisplay();
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        // Files land in the folder that SetUp made the program folder, so tests can pass bare
        // names such as "small.bmp" to the loader. A name beginning with ../plugins/ reaches the
        // plug-in folder.
        fs::path path = root_ / "home" / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    std::string WriteText(const std::string& name, const std::string& text) {
        return Write(name, Bytes(text.begin(), text.end()));
    }
    // Copies a built test plug-in (or our own) into the plug-in folder under a new name.
    void InstallPlugin(const std::string& built, const std::string& as, fs::path folder = {}) {
        fs::path from = fs::path(VUNT_BINARY_DIR) /
                        (built == "vunt-pictures" ? "" : "test-plugins") / (built + ".spi");
        // Copying throws if the target name is already there, so a test that reuses a name must
        // remove the earlier plug-in first. An empty folder argument means the test's plug-in
        // folder.
        fs::copy_file(from, (folder.empty() ? root_ / "plugins" : folder) / as);
    }
    static std::vector<std::uint16_t> BuiltIn(int id) {
        SurfaceSlot slot;
        EXPECT_EQ(LoadBitmapResource(slot, id), 1);
        return slot ? slot->pixels : std::vector<std::uint16_t>{};
    }
    static std::uint16_t Packed(std::uint32_t rgb) {
        // Expected colours take the steps of ReduceColor and PackColor, so they can be compared
        // with frame pixels bit for bit. The red part is not masked, so rgb must have nothing
        // above its low 24 bits.
        Rgb c = ReduceColor(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
        return PackColor(c.r, c.g, c.b);
    }

    fs::path root_;
    CountingHost host_;
};

TEST_F(PictureLoading, BuiltInBitmapsKeepTheirSizeAndTheKey) {
    struct Case {
        int id, width, height;
        const char* golden;
    } cases[] = {{105, 320, 240, "pictures_builtin_title"},
                 {106, 1016, 16, "pictures_builtin_glyphs"},
                 {107, 320, 240, "pictures_builtin_background"}};
    for (const Case& c : cases) {
        SurfaceSlot slot;
        ASSERT_EQ(LoadBitmapResource(slot, c.id), 1);
        EXPECT_EQ(slot->width, c.width);
        EXPECT_EQ(slot->height, c.height);
        EXPECT_TRUE(slot->hasColorKey);
        EXPECT_EQ(slot->colorKey, Display.ColorKey);
        ExpectMatchesGolden(*slot, c.golden, Display.Layout);
    }
    // The slot starts filled to show that an unknown id empties it and does not merely report
    // failure.
    SurfaceSlot none = MakeSurface(4, 4);
    EXPECT_EQ(LoadBitmapResource(none, 108), 0);
    EXPECT_EQ(none, nullptr);
}

TEST_F(PictureLoading, GlyphStripCellsHaveTheirFixedRoles) {
    SurfaceSlot font;
    ASSERT_EQ(LoadBitmapResource(font, 106), 1);
    auto cellInk = [&](int cell, int fromX, int toX) {
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = fromX; x < toX; ++x) ink += font->At(cell * 8 + x, y) != Display.ColorKey;
        return ink;
    };
    for (int cell = 0; cell <= 32; ++cell) {
        if (cell != 9) {
            EXPECT_EQ(cellInk(cell, 0, 8), 0) << "cell " << cell;
        }
    }
    // The three left columns are solid, 3 * 16 = 48 pixels, and the other five are empty. Checking
    // both parts fixes the shape and not only the amount of ink.
    EXPECT_EQ(cellInk(9, 0, 3), 48);
    EXPECT_EQ(cellInk(9, 3, 8), 0);
    // Cells 33 to 126 are the visible ASCII characters, and 126 is the last cell of the strip.
    for (int cell = 33; cell <= 126; ++cell) EXPECT_GT(cellInk(cell, 0, 8), 0) << "cell " << cell;
}

TEST_F(PictureLoading, BmpFilesAreStretchedNearestPixel) {
    auto pattern = [](int x, int y) -> std::uint32_t {
        // White lines on every tenth row and column make a shift of one source pixel visible, and
        // the colours between them encode the position, red by x and green by y.
        if (x % 10 == 0 || y % 10 == 0) return 0xFFFFFF;
        return std::uint32_t(x * 255 / 99) << 16 | std::uint32_t(y * 255 / 99) << 8 | 0x60;
    };
    Write("small.bmp", Bmp24(100, 100, pattern));
    SurfaceSlot slot;
    ASSERT_EQ(LoadBitmapFile(slot, "small.bmp", 320, 240), 1);
    ASSERT_EQ(slot->width, 320);
    // Source positions are scaled and rounded down. For the corner, 319 * 100 / 320 and 239 * 100
    // / 240 both give 99; for (5, 5) the results are 500 / 320 = 1 and 500 / 240 = 2, hence
    // pattern(1, 2).
    EXPECT_EQ(slot->At(319, 239), Packed(pattern(99, 99)));
    EXPECT_EQ(slot->At(5, 5), Packed(pattern(1, 2)));
    ExpectMatchesGolden(*slot, "pictures_stretched_bmp", Display.Layout);
}

TEST_F(PictureLoading, KeyColouredPixelsStayTransparent) {
    // The right pixel is the magenta that serves as the key and the left one an ordinary colour.
    // Loading at the picture's own 2 x 1 size keeps the stretch out of the result.
    Write("key.bmp", Bmp24(2, 1, [](int x, int) { return x ? 0xFF00FFu : 0x123456u; }));
    SurfaceSlot slot;
    ASSERT_EQ(LoadBitmapFile(slot, "key.bmp", 2, 1), 1);
    EXPECT_EQ(slot->At(1, 0), Display.ColorKey);
    EXPECT_NE(slot->At(0, 0), Display.ColorKey);
}

TEST_F(PictureLoading, FailedBmpFileLeavesTheSlotEmpty) {
    // The file has the right two letters at the start, but its 13 bytes do not even fill the
    // 14-byte BMP file header.
    WriteText("broken.bmp", "BM not really");
    SurfaceSlot slot = MakeSurface(4, 4);
    EXPECT_EQ(LoadBitmapFile(slot, "broken.bmp", 320, 240), 0);
    // A failed bitmap load empties the slot, unlike LoadPluginPicture, which leaves the earlier
    // surface in place. LoadPictureField still ends with a surface because it falls back to the
    // built-in one.
    EXPECT_EQ(slot, nullptr);
    slot = MakeSurface(4, 4);
    EXPECT_EQ(LoadBitmapFile(slot, "missing.bmp", 320, 240), 0);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(PictureLoading, PictureFieldFallsBackToTheBuiltInBitmap) {
    auto big = [](int x, int y) -> std::uint32_t {
        return (x < 320 ? 0xFF0000u : 0x0000FFu) | (y & 0xFF) << 8;
    };
    Write("big.bmp", Bmp24(640, 480, big));
    Write("photo.BMP", Bmp24(8, 8, big));
    // A real picture of this name exists, so the first case shows that the word "default" wins
    // over a file called that.
    Write("default", Bmp24(8, 8, big));
    WriteText("broken.bmp", "BMxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    WriteText("fails.tst", "TESTPIC 4 4 fail");
    WriteText("unknown.png", "no plug-in decodes this");
    fs::create_directories(root_ / "home" / "album");
    InstallPlugin("accept", "accept.spi");
    // The expected call counts tell which route was taken. A .bmp that exists but is broken is not
    // offered to plug-ins, nor are a missing file, a folder or a device, so these give 0.
    // photo.BMP gives 1 because its capital extension sends it to the plug-ins, where the only one
    // installed declines it. fails.tst gives 2: it is accepted, and then its decoding fails.
    struct Case {
        const char* path;
        int builtInId;
        bool builtIn;
        int width, height;
        int pluginLoads;
    } cases[] = {
        {"default", 107, true, 320, 240, 0},    {"missing.bmp", 107, true, 320, 240, 0},
        {"broken.bmp", 107, true, 320, 240, 0}, {"photo.BMP", 107, true, 320, 240, 1},
        {"fails.tst", 105, true, 320, 240, 2},  {"unknown.png", 106, true, 1016, 16, 1},
        {"album", 107, true, 320, 240, 0},      {"/dev/null", 107, true, 320, 240, 0},
        {"big.bmp", 107, false, 320, 240, 0},   {"big.bmp", 106, false, 1016, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The small surface stands for an earlier picture, which must be replaced on every route,
        // the fall-backs included.
        SurfaceSlot slot = MakeSurface(2, 2);
        int loadsBefore = host_.calls;
        LoadPictureField(c.path, slot, c.builtInId);
        EXPECT_EQ(host_.calls - loadsBefore, c.pluginLoads);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->width, c.width);
        EXPECT_EQ(slot->height, c.height);
        // The comparison is made against the flag, so it also fails when a picture that should
        // load is quietly replaced by the built-in one. The two big.bmp cases show that the id
        // sets the target size as well: 106 stretches the same file to 1016 x 16.
        EXPECT_EQ(slot->pixels == BuiltIn(c.builtInId), c.builtIn);
        EXPECT_TRUE(slot->hasColorKey);
    }
}

TEST_F(PictureLoading, PictureFieldStretchesAFullPathToTheScreen) {
    Write("big.bmp", Bmp24(640, 480, [](int x, int) { return x < 320 ? 0xFF0000u : 0x0000FFu; }));
    SurfaceSlot slot;
    LoadPictureField((root_ / "home" / "big.bmp").string(), slot, 107);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->At(0, 0), Packed(0xFF0000));
    // Column 319 of the screen comes from column 638 of the picture, in its blue half.
    EXPECT_EQ(slot->At(319, 239), Packed(0x0000FF));
}

TEST_F(PictureLoading, PluginSearchTakesTheFirstThatAccepts) {
    std::string picture = WriteText("pic.tst", "TESTPIC 3 2 ok");
    // The prefixes fix the order in which the plug-ins are asked, with the refusing one first.
    InstallPlugin("refuse", "a-refuse.spi");
    InstallPlugin("accept", "b-accept.spi");
    WriteText("../plugins/c-readme.txt", "not a plug-in");
    EXPECT_EQ(FindPicturePlugin(picture, PluginFolder), PluginFolder + "/b-accept.spi");
    EXPECT_EQ(FindPicturePlugin("pic.tst", PluginFolder), PluginFolder + "/b-accept.spi");
    EXPECT_EQ(FindPicturePlugin("missing.tst", PluginFolder), "");
    // Each of the three searches asks both plug-ins: the first two pass a-refuse and stop at
    // b-accept, and the last is declined by both. The text file is not asked, or the last search
    // would have added a third call.
    EXPECT_EQ(host_.calls, 6);
}

TEST_F(PictureLoading, PluginSearchEndsAtAPluginThatCannotBeUsed) {
    std::string picture = WriteText("pic.tst", "TESTPIC 3 2 ok");
    // This file comes first in the order, so the search stops at it although b-accept behind it
    // would take the picture. The same is then shown for a library that loads but has no export.
    WriteText("../plugins/a-broken.spi", "not a shared object");
    InstallPlugin("accept", "b-accept.spi");
    EXPECT_EQ(FindPicturePlugin(picture, PluginFolder), "");
    fs::remove(root_ / "plugins" / "a-broken.spi");
    InstallPlugin("noexport", "a-noexport.spi");
    EXPECT_EQ(FindPicturePlugin(picture, PluginFolder), "");
    fs::remove(root_ / "plugins" / "a-noexport.spi");
    // With the unusable plug-in gone the same search succeeds, which proves that it alone was the
    // cause of the empty results above.
    EXPECT_EQ(FindPicturePlugin(picture, PluginFolder), PluginFolder + "/b-accept.spi");
    fs::remove(root_ / "plugins" / "b-accept.spi");
    EXPECT_EQ(FindPicturePlugin(picture, PluginFolder), "");
}

TEST_F(PictureLoading, EmptyPluginFolderTextListsTheExecutablesFolder) {
    std::string picture = WriteText("pic.tst", "TESTPIC 3 2 ok");
    // The plug-in is put beside the executable named in SetUp and not in the plug-in folder, so it
    // can be found only through the fall-back.
    InstallPlugin("accept", "accept.spi", root_ / "home");
    EXPECT_EQ(FindPicturePlugin(picture, ""), (root_ / "home" / "accept.spi").string());
}

TEST_F(PictureLoading, PluginPicturesAreStretchedWithTheKey) {
    std::string picture = WriteText("pic.tst", "TESTPIC 3 2 ok");
    InstallPlugin("accept", "accept.spi");
    std::string plugin = FindPicturePlugin(picture, PluginFolder);
    SurfaceSlot slot;
    ASSERT_EQ(LoadPluginPicture(slot, picture, plugin, 1016, 16), 1);
    EXPECT_EQ(slot->width, 1016);
    EXPECT_EQ(slot->height, 16);
    EXPECT_EQ(slot->At(0, 0), Display.ColorKey);
    // The last frame pixel comes from the last one of the 3 x 2 source: 1015 * 3 / 1016 = 2 and 15
    // * 2 / 16 = 1. The field below reads (319, 0), which is source pixel (2, 0), so its green is
    // 0.
    EXPECT_EQ(slot->At(1015, 15), Packed(80 << 16 | 40 << 8 | 128));
    PluginFolder = (root_ / "plugins").string();
    SurfaceSlot field;
    LoadPictureField("pic.tst", field, 107);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->At(319, 0), Packed(80 << 16 | 0 << 8 | 128));
    InstallPlugin("accept", "home.spi", root_ / "home");
    EXPECT_EQ(LoadPluginPicture(field, "pic.tst", "home.spi", 320, 240), 1)
        << "a bare plug-in name is looked up in the program folder";
}

TEST_F(PictureLoading, FailedPluginPictureKeepsTheEarlierSurface) {
    std::string picture = WriteText("fails.tst", "TESTPIC 3 2 fail");
    InstallPlugin("accept", "accept.spi");
    SurfaceSlot slot = MakeSurface(5, 5);
    // The address is kept, so the check at the end fails even if a new surface of the same size
    // and content were put in the slot.
    Surface* before = slot.get();
    // The three calls fail at different points: no plug-in named, a plug-in that reports a
    // decoding error, and one that is not there.
    EXPECT_EQ(LoadPluginPicture(slot, picture, "", 320, 240), 0);
    EXPECT_EQ(LoadPluginPicture(slot, picture, PluginFolder + "/accept.spi", 320, 240), 0);
    EXPECT_EQ(LoadPluginPicture(slot, picture, PluginFolder + "/missing.spi", 320, 240), 0);
    EXPECT_EQ(slot.get(), before);
}

// A plug-in info block: a 40-byte header (biSize as given), a zero colour table up to 8 bits.
Bytes InfoBlock(std::int32_t width, std::int32_t height, int bpp,
                std::uint32_t compression = VUNT_BI_RGB, std::uint32_t sizeImage = 0,
                std::uint32_t size = 40) {
    Bytes b;
    // The size argument is only written into the header; the header itself stays 40 bytes long, so
    // a wrong size can be claimed. Signed dimensions are cast to unsigned, which keeps the bits of
    // a negative height.
    for (std::uint32_t v : {size, std::uint32_t(width), std::uint32_t(height)}) Put(b, v, 4);
    Put(b, 1, 2);
    Put(b, bpp, 2);
    Put(b, compression, 4);
    Put(b, sizeImage, 4);
    for (int i = 0; i < 4; ++i) Put(b, 0, 4);
    // A colour table has 2 to the power bpp entries of 4 bytes: 4 << 8 = 1024 bytes at 8 bits.
    // Deeper pictures get none.
    if (bpp <= 8) b.resize(b.size() + (std::size_t{4} << bpp), 0);
    return b;
}

TEST_F(PictureLoading, PluginBlocksAreCheckedAndAlwaysFreed) {
    // A row of two 24-bit pixels is 6 bytes, padded to 8, so two rows need exactly these 16 bytes.
    const Bytes good = InfoBlock(2, 2, 24), rows(16, 0x40);
    // The later cases are about arithmetic. INT_MIN has no positive counterpart in an int, so its
    // sign cannot simply be turned for a top-down picture. The 64 x 64 picture needs 192 * 64 =
    // 12288 bytes but announces 16. The RLE data is a valid end-of-picture mark, so what is wrong
    // there is the size of 0, which compressed data may not have.
    struct Case {
        const char* name;
        FakeDecode decode;
        int loaded;
    } cases[] = {
        {"a picture", {VUNT_PICTURE_OK, good, rows}, 1},
        {"GetPicture fails", {VUNT_PICTURE_BROKEN_DATA, {}, {}}, 0},
        {"success without blocks", {VUNT_PICTURE_OK, {}, {}}, 0},
        {"no info block", {VUNT_PICTURE_OK, std::nullopt, rows}, 0},
        {"no bits block", {VUNT_PICTURE_OK, good, std::nullopt}, 0},
        {"unknown header size", {VUNT_PICTURE_OK, InfoBlock(2, 2, 24, 0, 0, 7), rows}, 0},
        {"zero width", {VUNT_PICTURE_OK, InfoBlock(0, 2, 24), rows}, 0},
        {"most negative height", {VUNT_PICTURE_OK, InfoBlock(2, INT_MIN, 24), rows}, 0},
        {"rows beyond the announced bits size",
         {VUNT_PICTURE_OK, InfoBlock(64, 64, 24, VUNT_BI_RGB, 16), Bytes(16, 0)},
         0},
        {"RLE without a data size",
         {VUNT_PICTURE_OK, InfoBlock(4, 4, 8, VUNT_BI_RLE8), Bytes{0, 1}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentFakeDecode = &c.decode;
        SurfaceSlot slot = MakeSurface(5, 5);
        Surface* before = slot.get();
        ASSERT_EQ(LoadPluginPicture(slot, "pic.tst", "fake.spi", 320, 240), c.loaded);
        if (c.loaded) {
            EXPECT_EQ(slot->width, 320);
            EXPECT_TRUE(slot->hasColorKey);
        } else {
            // A block that is turned down must leave the slot as it was, the same surface and not
            // an equal one.
            EXPECT_EQ(slot.get(), before);
        }
    }
    CurrentFakeDecode = nullptr;
}

TEST_F(PictureLoading, OwnPluginDecodesPngAndJpeg) {
    fs::path own = fs::path(VUNT_BINARY_DIR) / "vunt-pictures.spi";
    if (!fs::exists(own)) GTEST_SKIP() << "the picture plug-in is not built";
    InstallPlugin("vunt-pictures", "vunt-pictures.spi");
    Bytes rgb;
    // The left half has full red and the lower half full blue, so top left is red and bottom right
    // blue. A picture turned upside down or with red and blue exchanged would fail the pixel
    // checks.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            rgb.insert(rgb.end(),
                       {std::uint8_t(x < 320 ? 255 : 0), 0, std::uint8_t(y < 240 ? 0 : 255)});
    ASSERT_TRUE(WritePng((root_ / "home" / "photo.png").string(), 640, 480, rgb));
    Write("photo.jpg", kQuadrantsJpeg);
    SurfaceSlot png, jpeg;
    LoadPictureField("photo.png", png, 107);
    LoadPictureField("photo.jpg", jpeg, 107);
    ASSERT_NE(png, nullptr);
    ASSERT_NE(jpeg, nullptr);
    // A surface alone proves nothing, since the built-in background would fill the slot as well
    // when decoding fails.
    EXPECT_NE(png->pixels, BuiltIn(107));
    EXPECT_EQ(png->At(10, 10), Packed(0xFF0000));
    EXPECT_EQ(png->At(310, 230), Packed(0x0000FF));
    auto near = [&](int x, int y, std::uint32_t rgb) {
        std::uint16_t p = jpeg->At(x, y);
        // The packed channels are widened by shifting, so full intensity reads 248 and not 255.
        // The limit of 48 takes in that gap along with the losses of JPEG.
        int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
        return std::abs(r - int(rgb >> 16)) < 48 && std::abs(g - int((rgb >> 8) & 255)) < 48 &&
               std::abs(b - int(rgb & 255)) < 48;
    };
    // The four points lie well inside their quadrants, away from the edges where JPEG blurs
    // colours together. On the 16 x 16 source (40, 40) is pixel (2, 2) and (280, 200) is pixel
    // (14, 13).
    EXPECT_TRUE(near(40, 40, 0xFFFF00));
    EXPECT_TRUE(near(280, 40, 0x00FF00));
    EXPECT_TRUE(near(40, 200, 0xFF0000));
    EXPECT_TRUE(near(280, 200, 0x0000FF));
    EXPECT_EQ(FindPicturePlugin("missing.tga", PluginFolder), "") << "a TGA that does not open";
}

} // namespace
} // namespace vunt
