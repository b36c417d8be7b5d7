// The BMP reader: every header, depth and compression on small made files, refusals, the corpus.
#include "backends/headless/Png.h"
#include "pictures/BmpReader.h"
#include "pictures/Transparency.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <png.h>
#include <string>
#include <vector>

// GCC 12 warns about designated initializers that leave members at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace vunt {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Rgb3 = std::array<std::uint8_t, 3>;

// BMP fields are little-endian, so the low byte goes first. Bits above the low 16 are dropped.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
// The low half goes first: 2835, which is 0x0B13, becomes the bytes 13 0B 00 00.
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The defaults describe an uncompressed 2 x 2 picture of 24 bits with a 40-byte header, so a case
// names just what differs. Designated initializers must follow the order of these members. A
// negative height means that the top row is stored first.
struct BmpLayout {
    std::uint32_t headerSize = 40;
    std::int32_t width = 2, height = 2;
    int bpp = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks; // after a 40-byte header, or inside a V4/V5 one
    std::vector<Rgb3> palette;
    Bytes bits;
    int planes = 1;
};

// Builds the info header, masks and palette first, because the file header in front of them needs
// their total length. Nothing is checked, so the refusal cases can ask for layouts that make no
// sense.
Bytes MakeBmp(const BmpLayout& s) {
    Bytes h;
    Put32(h, s.headerSize);
    // The 12-byte header has 16-bit sizes and ends after the depth: it has no compression, image
    // size or palette count.
    if (s.headerSize == 12) {
        Put16(h, s.width);
        Put16(h, s.height);
        Put16(h, s.planes);
        Put16(h, s.bpp);
    } else {
        // The cast keeps the two's complement bits, so a height of -2 is stored as 0xFFFFFFFE.
        for (std::uint32_t v : {std::uint32_t(s.width), std::uint32_t(s.height)}) Put32(h, v);
        Put16(h, s.planes);
        Put16(h, s.bpp);
        Put32(h, s.compression);
        Put32(h, static_cast<std::uint32_t>(s.bits.size()));
        for (int i = 0; i < 2; ++i) Put32(h, 2835);
        Put32(h, static_cast<std::uint32_t>(s.palette.size()));
        Put32(h, 0);
        if (s.headerSize == 40) {
            // Writes as many masks as the case lists: none, three for 5-6-5, or four with alpha.
            // They count towards the pixel offset below.
            for (std::uint32_t m : s.masks) Put32(h, m);
        } else {
            // The longer headers hold all four masks; one that a case leaves out is written as 0,
            // so three masks mean that no alpha is declared.
            for (std::size_t i = 0; i < 4; ++i) Put32(h, i < s.masks.size() ? s.masks[i] : 0);
            // 56 bytes are written by now, so this brings the header to exactly its declared size:
            // 108 or 124 bytes, padded with zeros. For the refused size of 20 it cuts the header
            // to 20 bytes.
            h.resize(h.size() + s.headerSize - 56, 0);
        }
    }
    for (const Rgb3& c : s.palette) {
        // Palette entries are stored blue first. The fourth, unused byte belongs to the newer
        // headers; after a 12-byte header an entry has three bytes.
        h.insert(h.end(), {c[2], c[1], c[0]});
        if (s.headerSize != 12) h.push_back(0);
    }
    Bytes file = {'B', 'M'};
    Put32(file, static_cast<std::uint32_t>(14 + h.size() + s.bits.size()));
    Put32(file, 0);
    // The pixel offset is the 14 bytes of the file header plus everything gathered so far: 54 for
    // a 40-byte header with neither masks nor palette.
    Put32(file, static_cast<std::uint32_t>(14 + h.size()));
    file.insert(file.end(), h.begin(), h.end());
    file.insert(file.end(), s.bits.begin(), s.bits.end());
    return file;
}

// Components are in the order red, green, blue, as in the decoded picture, not as a BMP stores
// them.
const Rgb3 K{0, 0, 0}, W{255, 255, 255}, R{255, 0, 0}, G{0, 255, 0}, B{0, 0, 255};

Bytes Flatten(std::initializer_list<Rgb3> pixels) {
    Bytes out;
    for (const Rgb3& p : pixels) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A case that gives no alpha expects the decoder to leave alpha empty, and the test compares that
// as well.
struct DecodeCase {
    const char* name;
    BmpLayout layout;
    int width, height;
    Bytes expected; // top row first
    Bytes alpha;    // top row first; empty for an opaque picture
};

// Two tests use these cases, one decoding the whole picture and one decoding to a size, so a case
// added here is checked both ways.
std::vector<DecodeCase> DecodeCases() {
    std::vector<DecodeCase> cases;
    // 2 x 2, bottom-up: stored rows are (B, W) then (R, G); the picture shows R G over B W.
    cases.push_back({"rgb24",
                     {.bits = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}},
                     2,
                     2,
                     Flatten({R, G, B, W})});
    // The leftmost pixel is the highest bit. The bottom row 0xA0 starts with the bits 1 0 1, which
    // are W K W; the top row 0x40 starts with 0 1 0, which are K W K.
    cases.push_back(
        {"pal1",
         {.width = 3, .bpp = 1, .palette = {K, W}, .bits = {0xA0, 0, 0, 0, 0x40, 0, 0, 0}},
         3,
         2,
         Flatten({K, W, K, W, K, W})});
    // The high half of a byte is the left pixel: 0x10 gives the indices 1 and 0, which are G and
    // R. Index 7 lies past the two entries and shows black.
    cases.push_back(
        {"pal4 with an index past the palette",
         {.width = 3, .height = 1, .bpp = 4, .palette = {R, G}, .bits = {0x10, 0x70, 0, 0}},
         3,
         1,
         Flatten({G, R, K})});
    // With a negative height the first stored row, indices 0 and 1, is the top one. The two zeros
    // after each row pad it to four bytes.
    cases.push_back({"pal8 top-down",
                     {.width = 2,
                      .height = -2,
                      .bpp = 8,
                      .palette = {R, G, B},
                      .bits = {0, 1, 0, 0, 2, 2, 0, 0}},
                     2,
                     2,
                     Flatten({R, G, B, B})});
    // This header cannot state how many palette entries follow. The sixteen here take 48 bytes, so
    // the pixels start at 14 + 12 + 48 = 74. Indices 3 and 2 are W and B.
    cases.push_back({"core header",
                     {.headerSize = 12,
                      .width = 2,
                      .height = 1,
                      .bpp = 8,
                      .palette = {R, G, B, W, K, K, K, K, K, K, K, K, K, K, K, K},
                      .bits = {3, 2, 0, 0}},
                     2,
                     1,
                     Flatten({W, B})});
    // Without masks a 16-bit pixel has five bits for each colour: 0x7C00 is full red and 0x001F
    // full blue, and full has to come out as 255, not 248.
    cases.push_back({"rgb16 default 5-5-5",
                     {.width = 2, .height = 1, .bpp = 16, .bits = {0x00, 0x7C, 0x1F, 0x00}},
                     2,
                     1,
                     Flatten({R, B})});
    // Green has six bits here: 0x07E0 is all of them, and 0xFFFF is white.
    cases.push_back({"rgb16 bit fields 5-6-5",
                     {.width = 2,
                      .height = 1,
                      .bpp = 16,
                      .compression = 3,
                      .masks = {0xF800, 0x07E0, 0x001F},
                      .bits = {0xE0, 0x07, 0xFF, 0xFF}},
                     2,
                     1,
                     Flatten({G, W})});
    // The masks put red in the lowest byte, so the stored bytes come out in their own order. A
    // reader that ignored the masks would swap red and blue.
    cases.push_back({"rgb32 V5 bit fields",
                     {.headerSize = 124,
                      .width = 1,
                      .height = 1,
                      .bpp = 32,
                      .compression = 3,
                      .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
                      .bits = {0x10, 0x20, 0x30, 0x00}},
                     1,
                     1,
                     Bytes{0x10, 0x20, 0x30}});
    // No masks and no compression: the bytes are blue, green, red and one that is ignored, so the
    // 0xFF must not turn up as alpha.
    cases.push_back(
        {"rgb32 V4 default",
         {.headerSize = 108, .width = 1, .height = 1, .bpp = 32, .bits = {0x30, 0x20, 0x10, 0xFF}},
         1,
         1,
         Bytes{0x10, 0x20, 0x30}});
    // RLE8, bottom row first: index 1, a delta of (1, 0), index 3, end of line; then 3 absolute
    // bytes (padded) and the end of the bitmap. Unwritten pixels show palette entry 0.
    cases.push_back({"rle8",
                     {.width = 4,
                      .height = 2,
                      .bpp = 8,
                      .compression = 1,
                      .palette = {K, R, G, B},
                      .bits = {1, 1, 0, 2, 1, 0, 1, 3, 0, 0, 0, 3, 2, 3, 1, 0, 0, 1}},
                     4,
                     2,
                     Flatten({G, B, R, K, R, K, B, K})});
    // The run of 3 with 0x12 alternates the indices 1, 2, 1. The literal run of three then has the
    // indices 3, 0, 0: the first fills the last column and the other two fall outside the row.
    cases.push_back({"rle4",
                     {.width = 4,
                      .height = 1,
                      .bpp = 4,
                      .compression = 2,
                      .palette = {K, R, G, B},
                      .bits = {3, 0x12, 0, 3, 0x30, 0x00, 0, 1}},
                     4,
                     1,
                     Flatten({R, G, R, B})});
    // One pixel is written, then a literal run announces five with one byte left. None of that run
    // is drawn, and the rest of the row keeps palette entry 0. The file is still accepted.
    cases.push_back({"rle8 cut short keeps what it read",
                     {.width = 3,
                      .height = 1,
                      .bpp = 8,
                      .compression = 1,
                      .palette = {K, R},
                      .bits = {1, 1, 0, 5, 1}},
                     3,
                     1,
                     Flatten({R, K, K})});
    // Alpha: kept where the header declares an alpha mask, as one byte a pixel, straight.
    // 32 bits, V5 header: stored rows (B a=0, W a=255) then (R a=100, G a=128).
    const Bytes rgba32 = {255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 255, 100, 0, 255, 0, 128};
    // Red, green, blue, alpha. As the pixels are little-endian, these masks match bytes stored as
    // B, G, R, A.
    const std::vector<std::uint32_t> argbMasks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    cases.push_back(
        {"rgba32 V5 bit fields",
         {.headerSize = 124, .bpp = 32, .compression = 3, .masks = argbMasks, .bits = rgba32},
         2,
         2,
         Flatten({R, G, B, W}),
         {100, 128, 0, 255}});
    // The same pixels with the shorter V4 header, which has its masks in the same place.
    cases.push_back(
        {"rgba32 V4 bit fields",
         {.headerSize = 108, .bpp = 32, .compression = 3, .masks = argbMasks, .bits = rgba32},
         2,
         2,
         Flatten({R, G, B, W}),
         {100, 128, 0, 255}});
    // Compression 6 announces four masks behind the 40-byte header, so the pixels start 16 bytes
    // later and the fourth mask counts as alpha.
    cases.push_back({"rgba32 alpha bit fields after a 40-byte header",
                     {.bpp = 32, .compression = 6, .masks = argbMasks, .bits = rgba32},
                     2,
                     2,
                     Flatten({R, G, B, W}),
                     {100, 128, 0, 255}});
    // 16 bits 1-5-5-5: red and green opaque over blue and white clear.
    cases.push_back({"argb1555 V5 bit fields",
                     {.headerSize = 124,
                      .bpp = 16,
                      .compression = 3,
                      .masks = {0x7C00, 0x03E0, 0x001F, 0x8000},
                      .bits = {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0xFC, 0xE0, 0x83}},
                     2,
                     2,
                     Flatten({R, G, B, W}),
                     {255, 255, 0, 0}});
    // Opaque: an alpha left 0 by its writer, no alpha mask, or a picture without bit fields.
    const Bytes zeroAlpha = {255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0};
    // An alpha mask is declared, but no pixel uses it. Taken literally the picture would be wholly
    // clear; the decoder has to treat it as opaque.
    cases.push_back(
        {"rgba32 whose alpha is 0 everywhere",
         {.headerSize = 124, .bpp = 32, .compression = 3, .masks = argbMasks, .bits = zeroAlpha},
         2,
         2,
         Flatten({R, G, B, W})});
    // The fourth mask is written as 0, so the varying fourth bytes of the pixels are not alpha.
    cases.push_back({"rgb32 V5 bit fields without an alpha mask",
                     {.headerSize = 124,
                      .bpp = 32,
                      .compression = 3,
                      .masks = {0x00FF0000, 0x0000FF00, 0x000000FF},
                      .bits = rgba32},
                     2,
                     2,
                     Flatten({R, G, B, W})});
    // The masks stand in the header, but compression 0 does not use bit fields, so the alpha mask
    // must have no effect.
    cases.push_back({"rgb32 with a fourth byte and no masks",
                     {.headerSize = 124, .bpp = 32, .masks = argbMasks, .bits = rgba32},
                     2,
                     2,
                     Flatten({R, G, B, W})});
    return cases;
}

TEST(PicturesBmp, DecodesEveryHeaderDepthAndCompression) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        RgbPicture pic;
        // Stops at the first case that fails to decode, as the fields of pic would mean nothing.
        ASSERT_TRUE(DecodeBmp(MakeBmp(c.layout), pic));
        EXPECT_EQ(pic.width, c.width);
        EXPECT_EQ(pic.height, c.height);
        EXPECT_EQ(pic.rgb, c.expected);
        EXPECT_EQ(pic.alpha, c.alpha);
    }
}

TEST(PicturesBmp, RefusesWhatItCannotRead) {
    // A valid 2 x 2 picture: two rows of six bytes, each padded to eight. The cases below start
    // from it and change what they name, so a refusal has that one cause.
    const BmpLayout good{.bits = Bytes(16, 0)};
    struct Case {
        const char* name;
        Bytes file;
    };
    std::vector<Case> cases;
    // Each call works on its own copy, so the changes do not add up from case to case.
    auto with = [&](const char* name, auto change) {
        BmpLayout s = good;
        change(s);
        cases.push_back({name, MakeBmp(s)});
    };
    with("unknown header size", [](BmpLayout& s) { s.headerSize = 20; });
    with("two planes", [](BmpLayout& s) { s.planes = 2; });
    with("2 bits per pixel", [](BmpLayout& s) { s.bpp = 2; });
    with("JPEG compression", [](BmpLayout& s) { s.compression = 4; });
    with("RLE8 at 24 bits", [](BmpLayout& s) { s.compression = 1; });
    // Sets the depth to 8 as well, since RLE8 at 24 bits is already refused for another reason.
    with("top-down RLE", [](BmpLayout& s) { s.bpp = 8, s.compression = 1, s.height = -2; });
    with("zero width", [](BmpLayout& s) { s.width = 0; });
    with("huge", [](BmpLayout& s) { s.width = 70000; });
    // Each side is below the 70000 of the case above; what is too much here is the product, 3.6
    // billion pixels.
    with("more pixels than allowed", [](BmpLayout& s) { s.width = 60000, s.height = 60000; });
    // Nine bytes hold the first stored row of eight and one byte of the second.
    with("rows missing", [](BmpLayout& s) { s.bits.resize(9); });
    // The data is just the end-of-bitmap code, while the header asks for 16 million pixels. It
    // must be refused, unlike the short RLE row in DecodeCases, which keeps what it read.
    with("RLE announcing far more pixels than its data holds", [](BmpLayout& s) {
        s.bpp = 8, s.compression = 1, s.width = 4000, s.height = 4000, s.bits = {0, 1};
    });
    Bytes file = MakeBmp(good);
    Bytes badMagic = file;
    badMagic[0] = 'X';
    cases.push_back({"not BM", badMagic});
    Bytes offsetPastEnd = file;
    // Byte 10 is the lowest byte of the pixel offset. It goes from 54 to 255, while the file has
    // 70 bytes.
    offsetPastEnd[10] = 0xFF;
    cases.push_back({"offset past the end", offsetPastEnd});
    // 30 bytes are the 14 of the file header and 16 of the 40-byte info header.
    cases.push_back({"header cut", Bytes(file.begin(), file.begin() + 30)});
    cases.push_back({"empty", {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RgbPicture pic;
        EXPECT_FALSE(DecodeBmp(c.file, pic));
        // A refused file must leave no pixels behind in the picture.
        EXPECT_TRUE(pic.rgb.empty());
    }
}

TEST(PicturesBmp, DecodesDibHeldInMemory) {
    Bytes file = MakeBmp({.bits = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}});
    // The info block is bytes 14 to 53, right after the file header. With no masks and no palette,
    // everything from byte 54 on is pixels.
    Bytes info(file.begin() + 14, file.begin() + 54), bits(file.begin() + 54, file.end());
    RgbPicture pic;
    ASSERT_TRUE(DecodeDib(info, bits, pic));
    EXPECT_EQ(pic.rgb, Flatten({R, G, B, W}));
    // Four bytes are less than one stored row of eight.
    EXPECT_FALSE(DecodeDib(info, Bytes(bits.begin(), bits.begin() + 4), pic));
    // Sampled to a size, as the stretch samples: the left column, twice as tall.
    ASSERT_TRUE(DecodeDibSampled(info, bits, 1, 4, pic));
    EXPECT_EQ(pic.rgb, Flatten({R, R, B, B}));
    // A target width of 0 must be refused; there is no column to sample.
    EXPECT_FALSE(DecodeDibSampled(info, bits, 0, 4, pic));
    // A single pixel is wanted, but the top left one lies in the second stored row, which the four
    // bytes do not reach.
    EXPECT_FALSE(DecodeDibSampled(info, Bytes(bits.begin(), bits.begin() + 4), 1, 1, pic));
}

// ----------------------------------------------------------------- the bmpsuite corpus

const std::filesystem::path kSuite = TestDataFolder() / "bmpsuite";

// A file that cannot be opened gives an empty vector, which the decoder refuses like any empty
// input.
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A directory is listed in no particular order, so the paths are sorted to keep the runs alike.
// The iterator throws when the folder is missing, which is why the callers check for the corpus
// first.
std::vector<std::filesystem::path> SuiteFiles(const char* folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(kSuite / folder)) {
        if (e.path().extension() == ".bmp") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The expected picture of a g/ file, where its name differs from the file's.
std::string ExpectedName(const std::string& stem) {
    static const std::map<std::string, std::string> kSame = {{"pal1wb", "pal1"},
                                                             {"pal4rle", "pal4"},
                                                             {"pal8-0", "pal8"},
                                                             {"pal8os2", "pal8"},
                                                             {"pal8rle", "pal8"},
                                                             {"pal8topdown", "pal8"},
                                                             {"pal8v4", "pal8"},
                                                             {"pal8v5", "pal8"},
                                                             {"pal8nonsquare", "pal8nonsquare-e"},
                                                             {"rgb16-565pal", "rgb16-565"},
                                                             {"rgb16bfdef", "rgb16"},
                                                             {"rgb24pal", "rgb24"},
                                                             {"rgb32", "rgb24"},
                                                             {"rgb32bf", "rgb24"},
                                                             {"rgb32bfdef", "rgb24"}};
    // A name that is not in the map has an expected picture with its own name.
    auto it = kSame.find(stem);
    return it == kSame.end() ? stem : it->second;
}

// Cuts 8-bit components to the 5-6-5 display's precision.
Bytes To565(const Bytes& rgb) {
    Bytes out(rgb.size());
    // Index 1 of each three is green and keeps six bits; red and blue keep five. Values that
    // differ just in the dropped bits compare equal: 132 and 135 both give 16 as red.
    for (std::size_t i = 0; i < rgb.size(); ++i) out[i] = rgb[i] >> (i % 3 == 1 ? 2 : 3);
    return out;
}

TEST(PicturesBmp, CorpusGoodFilesRenderAsExpected) {
    if (!std::filesystem::is_directory(kSuite)) GTEST_SKIP() << MissingTestData(kSuite);
    for (const auto& path : SuiteFiles("g")) {
        SCOPED_TRACE(path.filename().string());
        RgbPicture pic;
        // Every file of this folder has to decode; a refusal ends the test.
        ASSERT_TRUE(DecodeBmp(ReadFile(path), pic));
        int w = 0, h = 0;
        Bytes expected;
        std::string png = (kSuite / "expected" / (ExpectedName(path.stem()) + ".png")).string();
        ASSERT_TRUE(ReadPng(png, w, h, expected)) << png;
        EXPECT_EQ(pic.width, w);
        EXPECT_EQ(pic.height, h);
        // Compares inside EXPECT_TRUE, so a mismatch does not print two whole pictures.
        EXPECT_TRUE(To565(pic.rgb) == To565(expected));
    }
}

// What Windows reads of q/ renders as expected (where there is an expected picture and the
// reader takes the file); the rest is refused or read without harm.
TEST(PicturesBmp, CorpusQuestionableFilesReadOrRefused) {
    if (!std::filesystem::is_directory(kSuite)) GTEST_SKIP() << MissingTestData(kSuite);
    // Just these files have their pixels compared. For the others that decode, the size of the
    // pixel buffer is the whole check.
    const std::map<std::string, std::string> kLikeWindows = {
        {"pal4rlecut", "pal4rlecut-0"}, {"pal4rletrns", "pal4rletrns-0"},
        {"pal8rlecut", "pal8rlecut-0"}, {"pal8rletrns", "pal8rletrns-0"},
        {"rgb16-231", "rgb16-231"},     {"rgb16-3103", "rgb16-3103"}};
    int read = 0;
    for (const auto& path : SuiteFiles("q")) {
        SCOPED_TRACE(path.filename().string());
        RgbPicture pic;
        // A refusal is allowed in this folder and is not counted as read.
        if (!DecodeBmp(ReadFile(path), pic)) continue;
        ++read;
        ASSERT_EQ(pic.rgb.size(), static_cast<std::size_t>(pic.width) * pic.height * 3);
        auto like = kLikeWindows.find(path.stem().string());
        if (like == kLikeWindows.end()) continue;
        int w = 0, h = 0;
        Bytes expected;
        ASSERT_TRUE(
            ReadPng((kSuite / "expected" / (like->second + ".png")).string(), w, h, expected));
        EXPECT_TRUE(To565(pic.rgb) == To565(expected));
    }
    // Without this the test would pass even if the reader refused every file.
    EXPECT_GT(read, 0);
}

// An RGBA PNG's pixels composited over black (3 bytes a pixel), read as they are stored.
bool ReadPngOverBlack(const std::string& path, int& w, int& h, Bytes& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format is set between the two read calls: it decides the buffer size on the next line
    // and makes libpng hand over the alpha instead of compositing it itself.
    image.format = PNG_FORMAT_RGBA;
    Bytes rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    rgb.clear();
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const std::uint32_t argb =
            std::uint32_t{rgba[i + 3]} << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2];
        // Uses the program's own compositing, so the expected picture rounds the same way as the
        // decoded one.
        const std::uint32_t c = OverBlack(argb);
        rgb.insert(rgb.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
    }
    return true;
}

// The corpus' pictures with alpha, shown over black, are their expected pictures over black; the
// fake alpha of a 32-bit picture without an alpha mask leaves it opaque.
TEST(PicturesBmp, CorpusAlphaShowsOverBlack) {
    if (!std::filesystem::is_directory(kSuite)) GTEST_SKIP() << MissingTestData(kSuite);
    // (rgba32-61754 and rgba32-81284 are left out: their colour channels are wider than 8 bits,
    // cut where the expected pictures round.)
    const std::pair<const char*, const char*> files[] = {
        {"rgba32-1", "rgba32"},   {"rgba32-2", "rgba32"},      {"rgba32abf", "rgba32"},
        {"rgba32h56", "rgba32"},  {"rgba32-1010102", nullptr}, {"rgba16-4444", nullptr},
        {"rgba16-5551", nullptr}, {"rgba16-1924", nullptr},    {"rgb32fakealpha", "rgb24"}};
    // A null second name means that the expected picture has the same name as the file.
    for (const auto& [stem, expectedName] : files) {
        SCOPED_TRACE(stem);
        RgbPicture pic;
        ASSERT_TRUE(DecodeBmp(ReadFile(kSuite / "q" / (std::string(stem) + ".bmp")), pic));
        // The last file has no alpha mask, so it must come back without alpha; the others must
        // keep theirs.
        EXPECT_EQ(pic.alpha.empty(), std::string(stem) == "rgb32fakealpha");
        // Changes the picture in place, after the alpha check above, which needs it as decoded.
        FlattenAlpha(pic, Transparency::OverBlack);
        int w = 0, h = 0;
        Bytes expected;
        const std::string name = expectedName != nullptr ? expectedName : stem;
        ASSERT_TRUE(
            ReadPngOverBlack((kSuite / "expected" / (name + ".png")).string(), w, h, expected));
        EXPECT_EQ(pic.width, w);
        EXPECT_EQ(pic.height, h);
        EXPECT_TRUE(To565(pic.rgb) == To565(expected));
    }
}

// Either outcome is accepted here. The test fails on a crash, or when a file that was taken has a
// pixel buffer that does not fit its size.
TEST(PicturesBmp, CorpusBadFilesNeverCrash) {
    if (!std::filesystem::is_directory(kSuite)) GTEST_SKIP() << MissingTestData(kSuite);
    for (const auto& path : SuiteFiles("b")) {
        SCOPED_TRACE(path.filename().string());
        RgbPicture pic;
        if (DecodeBmp(ReadFile(path), pic)) {
            EXPECT_EQ(pic.rgb.size(), static_cast<std::size_t>(pic.width) * pic.height * 3);
        }
    }
}

} // namespace
} // namespace vunt

namespace vunt {
namespace {

// Bytes read as a file.
struct MemoryFile {
    // fmemopen reads from the buffer it is given and does not copy it, so the object keeps its own
    // bytes. They are declared before the stream, because members are initialized in that order
    // and the stream needs their address.
    explicit MemoryFile(const Bytes& content)
        : bytes(content), file(fmemopen(bytes.data(), bytes.size(), "rb")) {}
    // The stream is closed in the body of the destructor, before the bytes it reads from are
    // destroyed.
    ~MemoryFile() {
        if (file != nullptr) std::fclose(file);
    }
    Bytes bytes;
    std::FILE* file;
};

// A whole picture sampled to width x height as the nearest-pixel stretch samples it.
RgbPicture NearestSample(const RgbPicture& pic, int width, int height) {
    RgbPicture out{width, height, Bytes(static_cast<std::size_t>(width) * height * 3)};
    if (!pic.alpha.empty()) out.alpha.resize(static_cast<std::size_t>(width) * height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            // Rounds down, in 64 bits so that the product cannot overflow an int. For a source 3
            // wide and a target 7 wide, column 5 reads 15 / 7 = 2.
            const auto sx = static_cast<int>(std::int64_t{i} * pic.width / width);
            const auto sy = static_cast<int>(std::int64_t{j} * pic.height / height);
            const std::size_t to = static_cast<std::size_t>(j) * width + i;
            const std::size_t from = static_cast<std::size_t>(sy) * pic.width + sx;
            for (int k = 0; k < 3; ++k) out.rgb[to * 3 + k] = pic.rgb[from * 3 + k];
            if (!pic.alpha.empty()) out.alpha[to] = pic.alpha[from];
        }
    // The pixels kept decide: all clear (an alpha never written) or all opaque is no alpha.
    const auto all = [&](std::uint8_t v) {
        return std::all_of(out.alpha.begin(), out.alpha.end(),
                           [v](std::uint8_t a) { return a == v; });
    };
    // Sampling can drop the pixels that made alpha matter. The 1-5-5-5 case sampled to 1 x 1 keeps
    // one pixel with alpha 255, so its result has no alpha. An empty alpha passes both tests, and
    // clearing it changes nothing.
    if (all(0) || all(255)) out.alpha.clear();
    return out;
}

// Decoding straight to a size keeps exactly the pixels the stretch of the whole picture keeps.
void ExpectSampledLikeWhole(const Bytes& file) {
    RgbPicture whole;
    ASSERT_TRUE(DecodeBmp(file, whole));
    // Covers the size of the display, a single pixel, an odd small size, and a width of more than
    // twice the source, where columns repeat.
    const std::pair<int, int> sizes[] = {{320, 240}, {1, 1}, {7, 3}, {whole.width * 2 + 1, 5}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        // Each size gets a new stream, because decoding moves the read position.
        MemoryFile in(file);
        RgbPicture sampled;
        ASSERT_TRUE(DecodeBmpSampled(in.file, w, h, sampled));
        EXPECT_EQ(sampled.width, w);
        EXPECT_EQ(sampled.height, h);
        const RgbPicture nearest = NearestSample(whole, w, h);
        EXPECT_TRUE(sampled.rgb == nearest.rgb);
        EXPECT_TRUE(sampled.alpha == nearest.alpha);
    }
}

TEST(PicturesBmp, SampledDecodeKeepsTheNearestPixelsOfEveryLayout) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        ExpectSampledLikeWhole(MakeBmp(c.layout));
    }
}

TEST(PicturesBmp, SampledDecodeKeepsTheNearestPixelsOfTheCorpus) {
    if (!std::filesystem::is_directory(kSuite)) GTEST_SKIP() << "no bmpsuite at " << kSuite;
    for (const char* folder : {"g", "q"}) {
        for (const auto& path : SuiteFiles(folder)) {
            SCOPED_TRACE(path.filename().string());
            const Bytes file = ReadFile(path);
            RgbPicture whole;
            // The decoder may refuse files of the second folder, so those are passed over;
            // whatever decodes whole must also decode sampled.
            if (DecodeBmp(file, whole)) ExpectSampledLikeWhole(file);
        }
    }
}

// Pictures far over the whole-picture limit: a 24-bit 12000 x 9000 file (sparse on disk, black
// but for two bands of rows) and an RLE 12000 x 8500 one.
TEST(PicturesBmp, SampledDecodeReadsPicturesOverTheWholePictureLimit) {
    const std::filesystem::path folder = FreshTestFolder("bigbmp");
    const std::filesystem::path path = folder / "big.bmp";
    // 12000 x 3 = 36000 is a multiple of four, so the rows need no padding and row y starts at 54
    // + y * 36000.
    const int w = 12000, h = 9000, stride = w * 3;
    BmpLayout big{.width = w, .height = h, .bpp = 24};
    // Made without pixels, so this is the 54-byte header alone; its size fields do not count the
    // rows written below.
    Bytes head = MakeBmp(big);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(head.data()), 54);
        const Bytes red = [&] {
            Bytes row;
            // Red, in the stored order blue, green, red.
            for (int x = 0; x < w; ++x) row.insert(row.end(), {0, 0, 255});
            return row;
        }();
        for (int y : {0, 1, 2, h - 1}) { // bottom-up: stored rows 0-2 are the last rows
            // Seeking beyond the end and writing there leaves a gap that reads as zeros, so the
            // rows in between are black without being written.
            out.seekp(54 + std::streamoff{y} * stride);
            out.write(reinterpret_cast<const char*>(red.data()), stride);
        }
        out.seekp(54 + std::streamoff{h} * stride - 1);
        out.put(0);
    }
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    RgbPicture pic;
    EXPECT_TRUE(DecodeBmpSampled(in, 320, 240, pic));
    std::fclose(in);
    // Removes the folder before the pixels are checked, so a wrong pixel does not leave the big
    // file behind.
    std::filesystem::remove_all(folder);
    // Gives the red component, the one that tells the red rows from the black ones.
    auto at = [&](int x, int y) { return pic.rgb[(static_cast<std::size_t>(y) * 320 + x) * 3]; };
    EXPECT_EQ(at(10, 0), 255);  // source row 0 (stored last)
    EXPECT_EQ(at(10, 120), 0);  // source row 4500
    // The last target row reads 239 * 9000 / 240 = 8962, rounded down. The red rows at the bottom
    // are 8997 to 8999, so none of them is sampled and the pixel is black.
    EXPECT_EQ(at(300, 239), 0); // source row 8962
    Bytes rle;
    for (int y = 0; y < 8500; ++y) {
        // Sixty runs of 200 fill the 12000 columns. The index is the truth value of the
        // comparison: 1 for the first 4250 stored rows, 0 above them.
        for (int x = 0; x < 12000; x += 200) rle.insert(rle.end(), {200, std::uint8_t(y < 4250)});
        // Ends the row. With it a row takes 122 bytes, so 102 million pixels fit in about a
        // megabyte.
        rle.insert(rle.end(), {0, 0});
    }
    // The end-of-bitmap code, after the last row.
    rle.insert(rle.end(), {0, 1});
    Bytes file = MakeBmp({.width = 12000,
                          .height = 8500,
                          .bpp = 8,
                          .compression = 1,
                          .palette = {{0, 0, 0}, {0, 255, 0}},
                          .bits = rle});
    MemoryFile rleIn(file);
    ASSERT_TRUE(DecodeBmpSampled(rleIn.file, 320, 240, pic));
    EXPECT_EQ(pic.rgb[1], 0);                     // top: stored row 8499, index 0
    // Target row 239 reads row 8464 from the top, which is stored row 8499 - 8464 = 35. The + 1
    // picks green, which palette entry 1 sets to 255.
    EXPECT_EQ(pic.rgb[(239 * 320) * 3 + 1], 255); // bottom: stored rows below 4250, index 1
}

} // namespace
} // namespace vunt
