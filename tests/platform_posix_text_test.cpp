// The POSIX backends' text lines: UTF-8 decoding of good and broken bytes, and rendered sizes.
#include "backends/posix/TextRenderer.h"
#include "common/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vunt {
namespace {

// A broken sequence leaves no replacement character, and decoding resumes at the next byte, so a
// lead byte does not swallow the letters after it. The literals are split because a hex escape
// takes in every hex digit that follows: "\xe3DE" would be a single escape.
TEST(PosixText, DecodesUtf8AndSkipsBytesThatStartNoSequence) {
    const struct {
        const char* name;
        std::string bytes;
        std::u32string want;
    } cases[] = {
        {"ascii", "OK", U"OK"},
        {"kana and full-width mark", "\xe3\x81\x82\xef\xbc\x81", U"\u3042\uff01"},
        {"four bytes", "\xf0\x9f\x98\x80", U"\U0001F600"},
        {"lone continuation",
         "\x80"
         "A",
         U"A"},
        {"overlong lead",
         "\xc0\xaf"
         "B",
         U"B"},
        {"cut short at the end", "C\xe3\x81", U"C"},
        {"lead without continuation",
         "\xe3"
         "DE",
         U"DE"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.want) << c.name;
}

TEST(PosixText, LinesAreAsHighAsAskedAndAsWideAsTheirAdvances) {
    TextRenderer renderer;
    TextBitmap line;
    ASSERT_TRUE(renderer.Render("\xe3\x81\x82"
                                "a",
                                16, line))
        << "fonts-ipafont-gothic missing";
    EXPECT_EQ(line.height, 16);
    EXPECT_EQ(line.width, 16 + 8) << "full-width kana, half-width Latin";
    // One coverage value a pixel: 24 x 16 = 384.
    ASSERT_EQ(line.coverage.size(), 24u * 16u);
    EXPECT_TRUE(std::any_of(line.coverage.begin(), line.coverage.end(), [](auto v) { return v; }));
    // 0xFF and 0xFE occur nowhere in UTF-8, so nothing is left to draw. That is a success of width
    // 0, while the height of 0 below is a failure.
    EXPECT_TRUE(renderer.Render("\xff\xfe", 16, line)) << "nothing decodable is an empty line";
    EXPECT_EQ(line.width, 0);
    EXPECT_FALSE(renderer.Render("a", 0, line));
}

} // namespace
} // namespace vunt
