// The playlist reader's line rules, and the order of entries through positioning, ends and back.
#include "sound/Playlist.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vunt {
namespace {

using Entries = std::vector<std::string>;

// Names that begin with a slash stay as they are and the others are resolved against the folder
// given as "/pl", so a "/pl/" in an expected entry shows which lines were taken as relative. No
// file is opened: the reader gets the text itself.
TEST(Playlist, LinesBecomeEntries) {
    // 300 characters, so the limit of 255 to a piece cuts it in two. The remaining 45 characters
    // no longer begin with a slash and are read as a relative name of their own.
    const std::string longName = "/m/" + std::string(297, 'x');
    // 254 characters, so the CR is the 255th and still belongs to the first piece. The LF is left
    // alone for the next piece and becomes an empty entry.
    const std::string name254 = "/m/" + std::string(251, 'y');
    const struct {
        const char* what;
        // A std::string can carry the NUL case, whose length of 20 is given by hand: 11 bytes up
        // to the first LF and 9 for the second line. A plain literal would end at the NUL.
        std::string text;
        Entries entries;
    } cases[] = {
        {"comments and CR LF",
         "#EXTM3U\r\n#EXTINF:12,A\r\n/m/a.mid\r\n# b\r\n/m/b.mid\r\n",
         {"/m/a.mid", "/m/b.mid"}},
        {"LF only", "#EXTM3U\n/m/a.mid\n/m/b.mid\n", {"/m/a.mid", "/m/b.mid"}},
        {"last line without a line end", "/m/a.mid\r\n/m/b.mid", {"/m/a.mid", "/m/b.mid"}},
        {"relative entries", "a.ogg\nsub/b.mp3\r\n", {"/pl/a.ogg", "/pl/sub/b.mp3"}},
        {"blank lines are entries", "\r\n\n/m/a.mid\n\n", {"", "", "/m/a.mid", ""}},
        {"comments only", "#EXTM3U\r\n#one\r\n#two", {}},
        {"empty file", "", {}},
        {"only the line end is cut", "/m/a\rb.mid \r\n", {"/m/a\rb.mid "}},
        {"a NUL ends the entry", std::string("/m/a\0b.mid\n/m/c.mid\n", 20), {"/m/a", "/m/c.mid"}},
        {"a long line in pieces of 255",
         longName + "\r\n",
         {longName.substr(0, 255), "/pl/" + longName.substr(255)}},
        {"a CR LF split by the piece limit", name254 + "\r\n/m/z.mid\n", {name254, "", "/m/z.mid"}},
        {"a long comment's second piece",
         std::string(1, '#') + std::string(254, 'c') + "/m/t.mid\n",
         {"/m/t.mid"}},
        {"an entry ending in /", "/m/\n", {"/m/"}},
        {"a byte-order mark before the header",
         "\xEF\xBB\xBF#EXTM3U\r\n/m/a.mid\r\n",
         {"/m/a.mid"}},
        {"a byte-order mark before an entry",
         "\xEF\xBB\xBF"
         "a.mid\n",
         {"/pl/a.mid"}},
        {"a byte-order mark further on is the entry's",
         "/m/a.mid\n\xEF\xBB\xBF"
         "b.mid",
         {"/m/a.mid", "/pl/\xEF\xBB\xBF"
                      "b.mid"}},
        {"file URIs, percent-decoded",
         "file:///m/a%20b.mid\nFILE://localhost/m/%E3%81%82.ogg\nfile:///m/100%25%2fx.mp3\n",
         {"/m/a b.mid", "/m/\xE3\x81\x82.ogg", "/m/100%/x.mp3"}},
        {"a '%' without two hex digits stays",
         "file:///m/50%.mid\nfile:///m/%zz%4\n",
         {"/m/50%.mid", "/m/%zz%4"}},
        {"an encoded backslash is a name's, not a separator",
         "file:///m/a%5Cb.mid\n",
         {"/m/a\\b.mid"}},
        {"another host's URI, or one naming a NUL, is a line as written",
         "file://server/m/a.mid\nfile:///m/a%00b.mid\nfile://\n",
         {"/pl/file://server/m/a.mid", "/pl/file:///m/a%00b.mid", "/pl/file://"}},
        {"backslashes are separators", "sub\\x.mid\r\n\\m\\y.mid\n", {"/pl/sub/x.mid", "/m/y.mid"}},
        {"entries otherwise byte for byte",
         "caf\xC3\xA9 %20.mid\n\xFF\xFE.ogg\n",
         {"/pl/caf\xC3\xA9 %20.mid", "/pl/\xFF\xFE.ogg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadPlaylistEntries(c.text, "/pl"), c.entries);
    }
}

TEST(Playlist, OpensAFileAndResolvesAgainstItsFolder) {
    ResetPlaylist();
    const auto folder = FreshTestFolder("vunt-playlist");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadPlaylist reads it. Binary mode keeps the CR LF bytes as written.
    std::ofstream(folder / "list.m3u", std::ios::binary)
        << "\xEF\xBB\xBF#EXTM3U\r\none.ogg\r\n/abs/two.mp3";
    ASSERT_TRUE(LoadPlaylist((folder / "list.m3u").string()));
    EXPECT_TRUE(Playlist.PlaylistOpen);
    EXPECT_EQ(Playlist.EntryCount, 2u);
    // Loading already sets both records: entry 0 plays and entry 1 waits as the next, without a
    // call to PositionPlaylist.
    EXPECT_EQ(PlaylistEntryPath(Playlist.Playing), (folder / "one.ogg").string());
    EXPECT_EQ(PlaylistEntryPath(Playlist.Next), "/abs/two.mp3");
    ClosePlaylist();
    EXPECT_FALSE(Playlist.PlaylistOpen);
    EXPECT_EQ(Playlist.EntryCount, 0u);
    EXPECT_FALSE(LoadPlaylist((folder / "missing.m3u").string()));
    EXPECT_FALSE(Playlist.PlaylistOpen);
}

// Steps: 'e' the piece ends, 'b' the back key; each step's entry is the one playing after it.
TEST(Playlist, OrderOfEntries) {
    const struct {
        std::size_t count;
        // The saved position handed to PositionPlaylist; start is the index it must yield. A
        // position past the end gives the first entry: 7 with 3 entries starts at 0.
        std::uint16_t stored;
        std::uint16_t start;
        const char* steps;
        std::vector<std::uint16_t> playing;
    } cases[] = {
        {2, 1, 1, "ee", {0, 1}},     // resume at the last entry, then wrap with index 0
        {2, 0, 0, "eee", {1, 0, 1}}, // from the first
        {3, 7, 0, "e", {1}},         // shorter than the stored position
        {3, 2, 2, "b", {1}},         // back from the third entry
        {2, 0, 0, "be", {0, 0}},     // back on the first: it plays on, then again
        {3, 1, 1, "bbe", {0, 0, 0}}, // back twice: the first entry, then it again
        {1, 0, 0, "ee", {0, 0}},     // one entry repeats
        {3, 2, 2, "ebe", {0, 0, 0}}, // back after a wrap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        ResetPlaylist();
        std::string text;
        for (std::size_t i = 0; i < c.count; ++i) text += "/m/x.mid\n";
        SetPlaylistText(text, "/m");
        PositionPlaylist(c.stored);
        EXPECT_EQ(Playlist.Playing.Index, c.start);
        std::vector<std::uint16_t> playing;
        for (const char* s = c.steps; *s != '\0'; ++s) {
            // BackPlaylistEntry chooses what comes next, and AdvancePlaylist then makes it the
            // playing entry. On the first entry it returns false and nothing advances, yet the
            // choice stays: with 2 entries, "be" from 0 gives 0 and 0, where a lone "e" would give
            // 1.
            if (*s == 'e' || BackPlaylistEntry()) AdvancePlaylist();
            playing.push_back(static_cast<std::uint16_t>(Playlist.Playing.Index));
        }
        EXPECT_EQ(playing, c.playing);
    }
}

// Walking forward and back over long lines, comments, blank lines and a missing last line end
// finds each entry the listing finds, under the same number.
TEST(Playlist, WalksMeetTheEntriesTheListingFinds) {
    const std::string text = "#EXTM3U\r\n" + std::string(600, 'a') + "\r\n\n#" +
                             std::string(300, '#') + "\n/m/b.mid\r\n" + std::string(510, 'c') +
                             "\n#x\n" + std::string(255, 'd') + "\n" + std::string(1000, 'e');
    const Entries all = ReadPlaylistEntries(text, "/pl");
    // Three pieces of 'a' (255, 255, 90), the blank line, b.mid, two full pieces of 'c' and one of
    // 'd', each run followed by an empty entry for its lone LF, and four of 'e' (three of 255,
    // then 235): 3 + 1 + 1 + 3 + 2 + 4 = 14. Both pieces of the 301 '#' begin with '#' and count
    // as comments.
    ASSERT_EQ(all.size(), 14u);
    ResetPlaylist();
    SetPlaylistText(text, "/pl");
    ASSERT_EQ(Playlist.EntryCount, all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(Playlist.Playing.Index, i);
        EXPECT_EQ(PlaylistEntryPath(Playlist.Playing), all[i]) << i;
        AdvancePlaylist();
    }
    EXPECT_EQ(Playlist.Playing.Index, 0u) << "the first entry again after the last";
    PositionPlaylist(static_cast<std::uint16_t>(all.size() - 1));
    // i - 1 is the entry expected after each step back, so the loop ends with entry 0 playing and
    // the unsigned i never drops below zero.
    for (std::size_t i = all.size() - 1; i > 0; --i) {
        ASSERT_TRUE(BackPlaylistEntry());
        AdvancePlaylist();
        EXPECT_EQ(Playlist.Playing.Index, i - 1);
        EXPECT_EQ(PlaylistEntryPath(Playlist.Playing), all[i - 1]) << i - 1;
    }
    EXPECT_FALSE(BackPlaylistEntry());
}

// Entries past 65,535 play in their turn: the number goes on, and the stored position (kept
// modulo 65,536 by the caller) finds entries from the start.
TEST(Playlist, EntriesPastTheSixteenBitNumberPlay) {
    std::string text;
    // Each path holds its own number, 0 to 65537, so the path alone proves which entry was
    // reached.
    for (int i = 0; i < 65538; ++i) text += "/m/" + std::to_string(i) + "\n";
    ResetPlaylist();
    SetPlaylistText(text, "/m");
    EXPECT_EQ(Playlist.EntryCount, 65538u);
    PositionPlaylist(65535);
    EXPECT_EQ(PlaylistEntryPath(Playlist.Playing), "/m/65535");
    AdvancePlaylist();
    // A 16-bit index would have turned to 0 here. The two advances below go to 65537, the last
    // entry, and then wrap to the first.
    EXPECT_EQ(Playlist.Playing.Index, 65536u);
    EXPECT_EQ(PlaylistEntryPath(Playlist.Playing), "/m/65536");
    AdvancePlaylist();
    AdvancePlaylist();
    EXPECT_EQ(PlaylistEntryPath(Playlist.Playing), "/m/0");
}

} // namespace
} // namespace vunt
