// Transparency: pictures with alpha (PNG and WebP through our plug-in, V5 BMP files, a plug-in's
// DIB with alpha) show over black as the background or a slideshow picture and keep their
// transparency as the title or the glyph strip; opaque pictures and 24-bit magenta stay as they
// are.
#include "backends/headless/HeadlessPlatform.h"
#include "common/ProgramFolder.h"
#include "display/Blit.h"
#include "display/Display.h"
#include "pictures/ChangePick.h"
#include "pictures/PictureLoad.h"
#include "platform/Platform.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"
#include "vunt/picture_plugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <png.h>
#include <string>
#include <vector>
#include <webp/decode.h>
#include <webp/encode.h>

namespace vunt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Argb = std::function<std::uint32_t(int x, int y)>; // 0xAARRGGBB

// The blocks the in-test plug-in "fake.spi" hands out.
Bytes FakeInfo, FakeBits;

// Our plug-in and the test plug-ins run for real; fake.spi is answered from inside the test.
class AlphaHost : public HeadlessPlatform {
  public:
    // Compares the file name alone, so the folder in front of fake.spi does not matter. The reply
    // copies the two global blocks, so a test has to fill them before it loads a picture; other
    // plug-ins take the headless platform's normal path.
    PluginReply PluginGetPicture(const std::string& plugin, const std::string& picture) override {
        if (fs::path(plugin).filename() != "fake.spi")
            return HeadlessPlatform::PluginGetPicture(plugin, picture);
        return {PluginOutcome::Answered, VUNT_PICTURE_OK, FakeInfo, FakeBits, {}};
    }
};

// Bands of columns through every kind of alpha: clear, almost clear, either side of one half,
// almost opaque and opaque; colours that differ from pixel to pixel.
std::uint32_t Pattern(int x, int y) {
    static constexpr std::uint32_t kAlpha[] = {0, 1, 64, 127, 128, 200, 254, 255};
    // A band is three columns wide and moves on by one every five rows. Pixel (4, 5) gives 4 / 3 +
    // 5 / 5 = 2, so its alpha is 64.
    const std::uint32_t a = kAlpha[(x / 3 + y / 5) % 8];
    // % and << have the same precedence and run left to right, so each channel is cut to a byte
    // before it is shifted. Pixel (1, 0) has red 37, green 7, blue 90 and alpha 0: 0x0025075A.
    return a << 24 | std::uint32_t(37 * x + 11 * y) % 256 << 16 |
           std::uint32_t(53 * y + 7 * x) % 256 << 8 | std::uint32_t(x * y + 90) % 256;
}

// Turns 0xAARRGGBB words into bytes in the order R, G, B, A, top row first and without padding,
// which is the layout the PNG and WebP writers below are told to expect.
Bytes Rgba(int w, int h, const Argb& colour) {
    Bytes rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = colour(x, y);
            rgba.insert(rgba.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c),
                                     std::uint8_t(c >> 24)});
        }
    return rgba;
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file can be read as soon as the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

bool WriteRgbaPng(const fs::path& path, int w, int h, const Bytes& rgba) {
    png_image image{};
    // libpng's simplified interface checks the version, so it has to be set before the call; the
    // other fields start at zero.
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are tightly packed, as Rgba makes them.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// A WebP with alpha, lossless or lossy (libwebp's own encoders).
bool WriteRgbaWebp(const fs::path& path, int w, int h, const Bytes& rgba, bool lossless) {
    std::uint8_t* out = nullptr;
    const std::size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.data(), w, h, 4 * w, &out)
                                      : WebPEncodeRGBA(rgba.data(), w, h, 4 * w, 90, &out);
    // The encoders return a size of 0 on failure, and then nothing is written.
    if (size == 0) return false;
    WriteBytes(path, Bytes(out, out + size));
    // libwebp allocated the buffer, so libwebp frees it, once its bytes are in the file.
    WebPFree(out);
    return true;
}

// What libwebp itself decodes of the file, as 0xAARRGGBB.
Argb DecodedWebp(const fs::path& path) {
    // The encoders need not keep the pattern's exact colours: lossy coding changes them, and
    // lossless coding with default settings may change the colours under clear pixels. The decoded
    // file is therefore the reference for the WebP cases.
    std::ifstream in(path, std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), {}};
    int w = 0, h = 0;
    std::uint8_t* rgba = WebPDecodeRGBA(file.data(), file.size(), &w, &h);
    EXPECT_NE(rgba, nullptr);
    // The returned function outlives this call and may be copied, so the pixels sit behind a
    // shared pointer that it holds. After a failed decode the range is empty and the failure is
    // already recorded.
    auto pixels = std::make_shared<Bytes>(rgba, rgba + (rgba ? 4 * w * h : 0));
    WebPFree(rgba);
    return [pixels, w](int x, int y) {
        const std::uint8_t* p = pixels->data() + 4 * (static_cast<std::size_t>(y) * w + x);
        // Alpha is widened to unsigned before the shift; as an int, a value of 128 or more would
        // reach the sign bit.
        return std::uint32_t{p[3]} << 24 | p[0] << 16 | p[1] << 8 | p[2];
    };
}

// Takes the colour through the program's own reduction and packing, so expected pixels are in the
// display's format. Bits above the low 24 are masked off, so alpha has no effect here.
std::uint16_t Packed(std::uint32_t rgb) {
    const Rgb c = ReduceColor(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
    return PackColor(c.r, c.g, c.b);
}

// OverBlack mixes each pixel with black by its alpha. Keyed turns pixels with alpha below 128 into
// the colour key and keeps the rest at full colour. AsStored ignores alpha.
enum class Shown { OverBlack, Keyed, AsStored };

// The surface a w x h picture of these pixels gives at width x height, shown as said.
std::vector<std::uint16_t> Expected(const Argb& colour, int w, int h, int width, int height,
                                    Shown shown) {
    std::vector<std::uint16_t> pixels;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            // Nearest-pixel sampling, rounded down: with w = 61 and width = 320, column 100 reads
            // source column 6100 / 320 = 19. With w = 703 it reads column 219.
            const std::uint32_t c = colour(static_cast<int>(std::int64_t{i} * w / width),
                                           static_cast<int>(std::int64_t{j} * h / height));
            if (shown == Shown::OverBlack) {
                pixels.push_back(Packed(OverBlack(c)));
            } else if (shown == Shown::Keyed && c >> 24 < 128) {
                // The limit lies between two of the pattern's bands: 127 becomes the key, 128
                // stays a full colour.
                pixels.push_back(Display.ColorKey);
            } else {
                pixels.push_back(Packed(c & 0xFFFFFF));
            }
        }
    return pixels;
}

int Differing(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
    // Sizes that differ give -1, so a comparison with 0 fails for them as well, and the loop below
    // can index both vectors.
    if (a.size() != b.size()) return -1;
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    return differing;
}

// Gives each test a fresh program folder with copies of the two built plug-ins, and installs the
// host that the loading code calls. The globals set here are put back in TearDown.
class PictureAlpha : public testing::Test {
  protected:
    void SetUp() override {
        own = fs::path(VUNT_BINARY_DIR) / "vunt-pictures.spi";
        accept = fs::path(VUNT_BINARY_DIR) / "test-plugins" / "accept.spi";
        // A skip here leaves the test body out, but TearDown still runs, with folder still empty.
        if (!fs::exists(own) || !fs::exists(accept)) GTEST_SKIP() << "the plug-ins are not built";
        folder = FreshTestFolder("alpha");
        fs::create_directories(folder / "plugins");
        fs::copy_file(accept, folder / "plugins" / "a-accept.spi");
        fs::copy_file(own, folder / "plugins" / "b-vunt-pictures.spi");
        host.programFolder = folder.string();
        Program.Folder = host.programFolder;
        PluginFolder = (folder / "plugins").string();
        SetHost(&host);
        ResetDisplay();
        ReadPixelFormat();
    }
    void TearDown() override {
        SetHost(nullptr);
        ResetProgramFolder();
        PluginFolder.clear();
        ResetDisplay();
        // The empty check covers a skipped SetUp. After a failure the folder stays, so the
        // pictures that were written can be looked at.
        if (!folder.empty() && !HasFailure()) fs::remove_all(folder);
    }
    // The picture as the background, the title, the glyph strip and a slideshow picture.
    void ExpectShown(const fs::path& path, const Argb& colour, int w, int h, Shown background,
                     Shown title) {
        // The picture id goes with a target size: the strip is 1016 x 16, the other two 320 x 240.
        // The strip follows the title's transparency rule, not the background's.
        const struct {
            const char* use;
            int id, width, height;
            Shown shown;
        } uses[] = {{"background", 107, 320, 240, background},
                    {"title", 105, 320, 240, title},
                    {"glyph strip", 106, 1016, 16, title}};
        for (const auto& use : uses) {
            SCOPED_TRACE(use.use);
            SurfaceSlot slot;
            LoadPictureField(path.string(), slot, use.id);
            // A failed ASSERT leaves this helper but not the test that called it.
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(
                Differing(slot->pixels, Expected(colour, w, h, use.width, use.height, use.shown)),
                0);
        }
        // The slideshow: a folder of this one picture.
        const fs::path show = folder / ("show-" + path.filename().string());
        // The folder is named after the picture, so the scan finds just this one. Within a test
        // the file names have to differ: copy_file throws when its target already exists.
        fs::create_directories(show);
        fs::copy_file(path, show / path.filename());
        ChangePick pick = PickNextPicture(FolderScan{}, show.string(), PluginFolder);
        ASSERT_EQ(pick.slot, PickSlot::Replace);
        // A slideshow picture is held to the same rule as the background.
        EXPECT_EQ(Differing(pick.picture->pixels, Expected(colour, w, h, 320, 240, background)), 0)
            << "slideshow";
    }
    // The header of the DIB our plug-in hands back for the file.
    VuntBitmapInfoHeader OwnHeader(const fs::path& path) {
        const PluginReply reply = Host().PluginGetPicture(own.string(), path.string());
        VuntBitmapInfoHeader header{};
        EXPECT_EQ(reply.result, VUNT_PICTURE_OK);
        // A block that is too short leaves the header zeroed, so the callers' checks of its fields
        // fail instead of reading past the end. The copy goes through memcpy because the reply is
        // plain bytes.
        if (reply.info.size() >= sizeof header)
            std::memcpy(&header, reply.info.data(), sizeof header);
        return header;
    }

    // SetHost keeps a pointer to this member, so TearDown clears it before the fixture is
    // destroyed.
    AlphaHost host;
    fs::path own, accept, folder;
};

TEST_F(PictureAlpha, AlphaShowsOverBlackAsBackgroundAndAsTheKeyAsTitle) {
    // Enlarged from a small picture and shrunk from a large one.
    for (const auto& [w, h] : {std::pair{61, 47}, std::pair{703, 501}}) {
        const Bytes rgba = Rgba(w, h, Pattern);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        const fs::path png = folder / ("alpha-" + size + ".png");
        const fs::path lossless = folder / ("lossless-" + size + ".webp");
        const fs::path lossy = folder / ("lossy-" + size + ".webp");
        const fs::path bmp = folder / ("alpha-" + size + ".bmp");
        ASSERT_TRUE(WriteRgbaPng(png, w, h, rgba));
        ASSERT_TRUE(WriteRgbaWebp(lossless, w, h, rgba, true));
        ASSERT_TRUE(WriteRgbaWebp(lossy, w, h, rgba, false));
        WriteBytes(bmp, BmpV5(w, h, Pattern));
        // Built after the files are written, since DecodedWebp reads them back. The BMP and PNG
        // are compared with the pattern itself; the BMP has no plug-in header to check.
        const struct {
            fs::path path;
            Argb colour;
            bool plugin;
        } cases[] = {{png, Pattern, true},
                     {lossless, DecodedWebp(lossless), true},
                     {lossy, DecodedWebp(lossy), true},
                     {bmp, Pattern, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path.filename().string());
            if (c.plugin) {
                const VuntBitmapInfoHeader header = OwnHeader(c.path);
                // 124 bytes is the V5 header, whose bit fields can declare an alpha mask; this is
                // how alpha gets from the plug-in to the loader.
                EXPECT_EQ(header.biSize, 124u);
                EXPECT_EQ(header.biBitCount, 32);
                EXPECT_EQ(header.biCompression, std::uint32_t{VUNT_BI_BITFIELDS});
            }
            ExpectShown(c.path, c.colour, w, h, Shown::OverBlack, Shown::Keyed);
        }
    }
}

TEST_F(PictureAlpha, TheTitleShowsThePictureBehindWhereItIsClear) {
    const int w = 61, h = 47;
    const fs::path png = folder / "title.png";
    ASSERT_TRUE(WriteRgbaPng(png, w, h, Rgba(w, h, Pattern)));
    LoadPictureField(png.string(), Display.VuntPictureSurface, 105);
    ASSERT_NE(Display.VuntPictureSurface, nullptr);
    SurfaceSlot behind;
    CreateOffscreenSurface(behind, 320, 240);
    const std::uint16_t grey = Packed(0x808080);
    FillSurface(behind.get(), grey);
    BlitFast(behind.get(), 0, 0, 320, 240, Display.VuntPictureSurface.get(), 0, 0, 17);
    std::vector<std::uint16_t> expected = Expected(Pattern, w, h, 320, 240, Shown::Keyed);
    // Where the title holds the key, the grey behind must remain. A pixel whose own colour packs
    // to the key counts as clear too, here as in the blit.
    for (std::uint16_t& p : expected) p = p == Display.ColorKey ? grey : p;
    EXPECT_EQ(Differing(behind->pixels, expected), 0);
}

TEST_F(PictureAlpha, OpaquePicturesAndMagentaOfOtherPluginsStayAsTheyAre) {
    const int w = 61, h = 47;
    // A 32-bit BMP whose writer left alpha 0, and an RGBA PNG opaque everywhere (handed back in
    // 24 bits): their colours, whatever the use.
    const Argb zeroAlpha = [](int x, int y) { return Pattern(x, y) & 0xFFFFFF; };
    // Alpha is 255 everywhere, so the file has an alpha channel that carries no transparency.
    const Argb opaque = [](int x, int y) { return Pattern(x, y) | 0xFF000000; };
    WriteBytes(folder / "zero-alpha.bmp", BmpV5(w, h, zeroAlpha));
    ExpectShown(folder / "zero-alpha.bmp", zeroAlpha, w, h, Shown::AsStored, Shown::AsStored);
    ASSERT_TRUE(WriteRgbaPng(folder / "opaque.png", w, h, Rgba(w, h, opaque)));
    const VuntBitmapInfoHeader header = OwnHeader(folder / "opaque.png");
    // The plain 40-byte header with 24 bits shows that the plug-in dropped the alpha channel.
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biBitCount, 24);
    ExpectShown(folder / "opaque.png", opaque, w, h, Shown::AsStored, Shown::AsStored);
    // A third-party plug-in's 24-bit picture with a magenta pixel at (0, 0): the magenta stays
    // the key, on the background too.
    const fs::path testpic = folder / "pic.tst";
    // The text carries the size, 3 x 2, that the expected picture below uses.
    WriteBytes(testpic,
               Bytes{'T', 'E', 'S', 'T', 'P', 'I', 'C', ' ', '3', ' ', '2', ' ', 'o', 'k'});
    // Outside the magenta corner the colour follows the position: pixel (2, 1) is red 80, green
    // 40, blue 128.
    const Argb accepted = [](int x, int y) {
        return x == 0 && y == 0
                   ? 0xFFFF00FFu
                   : 0xFF000000u | std::uint32_t(x * 40) << 16 | std::uint32_t(y * 40) << 8 | 128u;
    };
    ExpectShown(testpic, accepted, 3, 2, Shown::AsStored, Shown::AsStored);
}

TEST_F(PictureAlpha, PluginDibsWithAnAlphaMaskShowIt) {
    // Two pixels, bottom-up: red clear, then green at 200 of 255; B, G, R, A bytes.
    auto dib = [](std::uint32_t size, std::uint32_t compression, bool masksAfter) {
        // Writes the header in file order: 12 bytes of size, width and height, 4 of planes and
        // depth, 4 of compression, 4 of image size and 16 zeros, 40 in all.
        Bytes info;
        for (std::uint32_t v : {size, 2u, 1u}) Put(info, v, 4);
        Put(info, 1, 2);
        Put(info, 32, 2);
        Put(info, compression, 4);
        Put(info, 8, 4);
        for (int i = 0; i < 4; ++i) Put(info, 0, 4);
        // The masks start at byte 40 in both forms: inside a V4 or V5 header, or right behind a
        // 40-byte one. The order is red, green, blue, alpha.
        if (masksAfter || size >= 56)
            for (std::uint32_t m : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
                Put(info, m, 4);
        // Pads to the declared size, 124 or 108. For the 40-byte header the block is already 56
        // bytes with its masks, and the max keeps them from being cut off.
        info.resize(std::max<std::size_t>(info.size(), size), 0);
        return info;
    };
    // 0xC8 is the 200 of the second pixel: over black its green is dimmed, while under the key
    // rule it is above 128 and stays full.
    const Argb colour = [](int x, int) { return x == 0 ? 0x00FF0000u : 0xC800FF00u; };
    const struct {
        const char* name;
        Bytes info;
    } cases[] = {
        {"V5 header with bit fields", dib(124, VUNT_BI_BITFIELDS, false)},
        {"V4 header with bit fields", dib(108, VUNT_BI_BITFIELDS, false)},
        {"alpha bit fields after a 40-byte header", dib(40, VUNT_BI_ALPHABITFIELDS, true)}};
    FakeBits = {0, 0, 255, 0, 0, 255, 0, 200};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInfo = c.info;
        // Both rules read the same DIB, so any difference between the two surfaces comes from the
        // rule alone.
        for (const auto& [rule, shown] : {std::pair{Transparency::OverBlack, Shown::OverBlack},
                                          std::pair{Transparency::ColorKey, Shown::Keyed}}) {
            SurfaceSlot slot;
            ASSERT_EQ(LoadPluginPicture(slot, "any.tst", "fake.spi", 320, 240, rule), 1);
            EXPECT_EQ(Differing(slot->pixels, Expected(colour, 2, 1, 320, 240, shown)), 0);
        }
    }
}

} // namespace
} // namespace vunt
