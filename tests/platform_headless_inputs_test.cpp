// Headless inputs and the trace under hostile values: escaped trace values, frame lists kept as
// ranges, repeated script messages kept as counts.
#include "backends/headless/HeadlessPlatform.h"
#include "backends/headless/Script.h"
#include "common/Trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vunt {
namespace {

// Turns awkward strings into trace tokens, frame ranges and script events and checks the exact
// results. The escaping tests go both ways, so TraceWord and TraceQuoted must agree with
// UnescapeTrace. The platform tests then use the same pieces end to end: polling messages moves a
// HeadlessPlatform forward, and either the written trace or the messages handed out are compared.
TEST(TraceText, WordsAndQuotedTextsStayOneTokenAndReadBack) {
    using namespace std::string_literals;
    // The s suffix keeps all eight bytes of the NUL case, where a plain literal would end after
    // "nul". A space is escaped in a word but stays as it is between quotes.
    const struct {
        std::string text, word, quoted;
    } cases[] = {
        {"open:/home/u/a.mid", "open:/home/u/a.mid", "\"open:/home/u/a.mid\""},
        {"", "", "\"\""},
        {"two words", "two\\x20words", "\"two words\""},
        {"say \"hi\"", "say\\x20\\x22hi\\x22", "\"say \\\"hi\\\"\""},
        {"back\\slash", "back\\x5Cslash", "\"back\\\\slash\""},
        {"nul\0byte"s, "nul\\x00byte", "\"nul\\x00byte\""},
        {"line\nend\r\t", "line\\x0Aend\\x0D\\x09", "\"line\\x0Aend\\x0D\\x09\""},
        {"\x7F\x80\xFF", "\\x7F\\x80\\xFF", "\"\\x7F\\x80\\xFF\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(TraceWord(c.text), c.word);
        EXPECT_EQ(TraceQuoted(c.text), c.quoted);
        std::string back;
        ASSERT_TRUE(UnescapeTrace(c.word, back));
        EXPECT_EQ(back, c.text);
        ASSERT_TRUE(UnescapeTrace(c.quoted, back));
        EXPECT_EQ(back, c.text);
    }
    std::string text;
    // In order: a bare space, a bare quote, a lone backslash, one hex digit, no hex digits, a
    // quote that closes too early, and an unknown escape.
    for (const char* broken : {"a b", "a\"b", "\\", "\\x4", "\\xZZ", "\"a\"b\"", "\"\\q\""})
        EXPECT_FALSE(UnescapeTrace(broken, text)) << broken;
}

TEST(HeadlessTrace, ARawValueNeverBreaksTheLine) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // The inner block ends the platform before the file is read back; the test closes the file
        // itself.
        HeadlessPlatform platform(HeadlessOptions{}, {}, DesktopImage{}, file);
        Message m;
        platform.PollMessage(m);
        platform.TraceFrame("Running");
        // The length 14 is 5 for "open:", 1 for the NUL, 1 for the newline and 7 for "frame=9".
        // Written raw, the newline would start a false frame line.
        platform.Trace("music", std::string("open:\0\nframe=9", 14));
        platform.TraceRunEnd("Running");
        EXPECT_FALSE(platform.TraceFailed());
    }
    std::rewind(file);
    std::string all;
    // An int keeps EOF apart from a byte of 0xFF.
    for (int c; (c = std::fgetc(file)) != EOF;) all += static_cast<char>(c);
    std::fclose(file);
    EXPECT_EQ(all, "frame=0 t=1000 phase=Opening\n"
                   "frame=1 t=1000 phase=Running music=open:\\x00\\x0Aframe=9\n");
}

TEST(HeadlessOptions, FrameListsStayRanges) {
    const struct {
        const char* list;
        bool ok;
        std::uint32_t in, out;
    } cases[] = {
        {"4294967295", true, 4294967295u, 4294967294u},
        {"1-4294967295", true, 4294967295u, 0},
        {"1,30,100-120", true, 110, 99},
        {"0-0", true, 0, 1},
        {"3-1", false, 0, 0},
        {"1,,2", false, 0, 0},
        {"4294967296", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        HeadlessOptions options;
        ASSERT_EQ(ParseFrameList(c.list, options), c.ok);
        if (!c.ok) continue;
        // Expanded, "1-4294967295" would take over four billion entries; three ranges are enough
        // for the longest list here.
        EXPECT_LE(options.dumpFrames.size(), 3u);
        EXPECT_TRUE(DumpsFrame(options, c.in));
        EXPECT_FALSE(DumpsFrame(options, c.out));
    }
}

TEST(HeadlessScript, MovesAreKeptAsCounts) {
    std::vector<ScriptEvent> script;
    std::string error;
    ASSERT_TRUE(ParseScript("1 move 100000\n1 move 0\n1 key A\n", script, error)) << error;
    // The move with count 0 still makes an event but adds nothing to the total below.
    ASSERT_EQ(script.size(), 3u);
    EXPECT_EQ(script[0].messages.size(), 1u);
    EXPECT_EQ(script[0].repeat, 100000u);
    HeadlessOptions options;
    options.frames = 1;
    HeadlessPlatform platform(options, script, DesktopImage{}, nullptr);
    int moves = 0, keys = 0;
    for (Message m; platform.PollMessage(m) && m.type != MessageType::Close;) {
        moves += m.type == MessageType::MouseMove;
        keys += m.type == MessageType::KeyDown;
    }
    EXPECT_EQ(moves, 100000);
    EXPECT_EQ(keys, 1);
    // One more than the count accepted above is already refused.
    EXPECT_FALSE(ParseScript("1 move 100001\n", script, error));
}

} // namespace
} // namespace vunt
