// The built-in assets: exact sizes and forms of the text, click sound, music, bitmaps and model.
#include "resources/BuiltIn.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace vunt {
namespace {

// Starts at the highest byte and shifts each lower one in below it: the bytes 0x22 0x56 give
// 0x5622, which is 22050. There is no range check, so callers assert the size first.
std::uint32_t Le(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
    // The first byte is widened before its shift, since 24 places could push a byte of 0x80 or
    // more into the sign of an int. The other shifts fit.
    return std::uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

std::string Text(std::span<const std::uint8_t> b, std::size_t at, std::size_t n) {
    return std::string(b.begin() + at, b.begin() + at + n);
}

TEST(PicturesAssets, DefaultTextIsShortLinesOfSevenBitText) {
    auto text = BuiltInResource("text", 111);
    ASSERT_EQ(text.size(), 9473u);
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        ASSERT_LT(text[i], 128) << "at " << i;
        // This check and the one for LF work as a pair: each CR needs an LF after it and each LF a
        // CR before it, so neither can stand alone.
        if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "at " << i;
        }
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "at " << i;
            // The length includes CR LF. The limits are those of the typewriter's line reading, 35
            // bytes for its first line and 36 for later ones, so no line of this text is split on
            // the screen.
            EXPECT_LE(i + 1 - lineStart, lineStart == 0 ? 35u : 36u) << "line at " << lineStart;
            lineStart = i + 1;
        }
    }
    EXPECT_EQ(lineStart, text.size()) << "the text ends with CR LF";
}

TEST(PicturesAssets, ClickSoundIsTheDescribedWave) {
    auto wave = BuiltInResource("wave", 118);
    ASSERT_EQ(wave.size(), 3982u);
    EXPECT_EQ(Text(wave, 0, 4), "RIFF");
    // The RIFF size leaves out its own 8-byte head: 3982 - 8 = 3974. Likewise the samples start at
    // 58, and 58 + 3924 is again the whole file.
    EXPECT_EQ(Le(wave, 4, 4), 3974u);
    EXPECT_EQ(Text(wave, 8, 8), "WAVEfmt ");
    EXPECT_EQ(Le(wave, 16, 4), 18u);
    EXPECT_EQ(Le(wave, 20, 2), 1u);     // PCM
    EXPECT_EQ(Le(wave, 22, 2), 1u);     // channels
    EXPECT_EQ(Le(wave, 24, 4), 22050u); // samples per second
    EXPECT_EQ(Le(wave, 28, 4), 44100u); // bytes per second
    EXPECT_EQ(Le(wave, 32, 2), 2u);     // block alignment
    EXPECT_EQ(Le(wave, 34, 2), 16u);    // bits per sample
    EXPECT_EQ(Text(wave, 38, 4), "fact");
    EXPECT_EQ(Le(wave, 42, 4), 4u);
    EXPECT_EQ(Text(wave, 50, 4), "data");
    EXPECT_EQ(Le(wave, 54, 4), 3924u);
    int peak = 0;
    for (std::size_t i = 58; i + 1 < wave.size(); i += 2) {
        // Le returns 0 to 65535; the cast gives the sample its sign back. Without it a quiet -1
        // would count as 65535.
        peak = std::max(peak, std::abs(static_cast<std::int16_t>(Le(wave, i, 2))));
    }
    EXPECT_GT(peak, 2000) << "audible";
    EXPECT_LT(peak, 24000) << "soft";
}

TEST(PicturesAssets, DefaultMusicIsOneStandardMidiTrackThatEnds) {
    auto midi = BuiltInResource("sound", 115);
    ASSERT_EQ(midi.size(), 919u);
    EXPECT_EQ(Text(midi, 0, 4), "MThd");
    EXPECT_EQ(Be32(midi, 4), 6u);
    EXPECT_EQ(midi[9], 0); // format 0
    EXPECT_EQ(midi[11], 1);
    EXPECT_EQ(Text(midi, 14, 4), "MTrk");
    // The track's data starts at 22, after a 14-byte file header and the 8-byte track head. Adding
    // its length must reach the end exactly, so nothing follows the one track.
    EXPECT_EQ(Be32(midi, 18) + 22, midi.size());
    // The end-of-track event. The length is given because a string built from the literal alone
    // would stop at its zero byte.
    EXPECT_EQ(Text(midi, midi.size() - 3, 3), std::string("\xFF\x2F\x00", 3));
}

TEST(PicturesAssets, BuiltInBitmapsArePalettedAtTheirSizes) {
    struct Case {
        int id, width, height;
    } cases[] = {{105, 320, 240}, {106, 1016, 16}, {107, 320, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto bmp = BuiltInResource("bitmap", c.id);
        // 54 bytes are the file header and a 40-byte info header, enough for the fields read
        // below.
        ASSERT_GT(bmp.size(), 54u);
        EXPECT_EQ(Text(bmp, 0, 2), "BM");
        EXPECT_EQ(static_cast<int>(Le(bmp, 18, 4)), c.width);
        EXPECT_EQ(static_cast<int>(Le(bmp, 22, 4)), c.height);
        EXPECT_EQ(Le(bmp, 28, 2), 8u);
        EXPECT_EQ(Le(bmp, 30, 4), 0u);
    }
}

TEST(PicturesAssets, BuiltInModelIsTheTwelveCornerOutlineInModelFileForm) {
    auto model = BuiltInResource("model", 125);
    std::istringstream in(std::string(model.begin(), model.end()));
    int vertices = 0, edges = 0;
    in >> vertices;
    ASSERT_EQ(vertices, 24);
    // 24 corners of three coordinates; the 36 edges below are pairs of corner numbers, which makes
    // 72 again.
    std::vector<int> v(72);
    for (int& n : v) in >> n;
    in >> edges;
    ASSERT_EQ(edges, 36);
    std::vector<int> e(72);
    for (int& n : e) in >> n;
    // A missing or malformed number leaves the stream failed, and this catches it for both lists
    // at once.
    ASSERT_TRUE(in);
    EXPECT_EQ((std::vector<int>(v.begin(), v.begin() + 6)),
              (std::vector<int>{-48, -64, 10, -30, -64, 10}));
    // Corner 11 and then corner 12, which has the x and y of corner 0 but z -10 in place of 10:
    // the second twelve start here.
    EXPECT_EQ((std::vector<int>(v.begin() + 33, v.begin() + 39)),
              (std::vector<int>{-10, -4, 10, -48, -64, -10}));
    // Edge 11 runs from 11 back to 0 and closes the front outline; edge 12 joins corner 0 to
    // corner 12 behind it. The last edge, 23 to 12, closes the back one.
    EXPECT_EQ((std::vector<int>(e.begin() + 22, e.begin() + 26)), (std::vector<int>{11, 0, 0, 12}));
    EXPECT_EQ((std::vector<int>(e.end() - 2, e.end())), (std::vector<int>{23, 12}));
}

} // namespace
} // namespace vunt
