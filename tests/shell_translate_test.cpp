// The message catalog: which language the locale names choose, the .mo reader on good and broken
// catalogs, and the boxes shown in the catalog's words while their written texts stay as they are.
#include "shell_fake_host.h"

#include "common/Translate.h"
#include "shell/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vunt {
namespace {

// The names are passed in rather than set in the environment, so the result doesn't depend on the
// machine's own locale. Each row gives them in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
TEST(CatalogLanguage, FollowsTheLocaleNamesAsGettextReadsThem) {
    struct Case {
        LocaleNames names;
        // Empty means that no catalog is used. Japanese, the C locale and a language without a
        // catalog all end there.
        const char* language;
    };
    const Case cases[] = {
        {{"", "", "", "en_US.UTF-8"}, "en"},
        {{"", "", "", "en_GB"}, "en"},
        {{"", "", "", "en"}, "en"},
        {{"", "", "", "ja_JP.UTF-8"}, ""},
        {{"", "", "", "C"}, ""},
        {{"", "", "", "C.UTF-8"}, ""},
        {{"", "", "", "POSIX"}, ""},
        {{"", "", "", ""}, ""},
        {{"", "", "", "de_DE.UTF-8"}, ""},              // no catalog: the program's own texts
        {{"", "ja_JP.UTF-8", "", "en_US.UTF-8"}, ""},   // LC_ALL first
        {{"", "", "en_US.UTF-8", "ja_JP.UTF-8"}, "en"}, // then LC_MESSAGES
        {{"en", "", "", "ja_JP.UTF-8"}, "en"},          // LANGUAGE over the locale
        {{"en_US:ja", "", "", "C"}, ""},                // ...but never under C
        {{"de:en", "", "", "de_DE.UTF-8"}, "en"},       // the first language with a catalog
        {{"ja:en", "", "", "en_US.UTF-8"}, ""},         // Japanese: the texts as written
        {{"", "", "", "en_US.UTF-8@euro"}, "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CatalogLanguage(c.names), c.language)
            << "LANGUAGE=" << c.names.language << " LC_ALL=" << c.names.lcAll
            << " LC_MESSAGES=" << c.names.lcMessages << " LANG=" << c.names.lang;
    }
}

// A .mo file of pairs (original, translation), little- or big-endian, as msgfmt lays it out.
std::vector<std::uint8_t> Mo(const std::vector<std::pair<std::string, std::string>>& pairs,
                             bool bigEndian = false) {
    std::vector<std::uint8_t> out;
    // Appends one 32-bit word in the chosen byte order: 0x950412DE goes out as DE 12 04 95, or as
    // 95 04 12 DE when bigEndian is set.
    auto word = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
    };
    const auto n = static_cast<std::uint32_t>(pairs.size());
    // The header is seven words, 28 bytes. Two tables follow with 8 bytes per entry, a length and
    // an offset, and then the strings. One pair gives tables at 28 and 36 and strings at 44.
    const std::uint32_t originals = 28, translations = originals + 8 * n;
    std::uint32_t strings = translations + 8 * n;
    word(0x950412DE);
    word(0);
    word(n);
    word(originals);
    word(translations);
    // A hash table of size 0, so the offset in the next word leads to no entries.
    word(0);
    word(strings + 0);
    std::string text;
    std::vector<std::uint32_t> table;
    // All originals come first, then all translations, so the one vector holds both tables in file
    // order. For OK and Fine it is 2, 44, 4, 47. Pairs keep the caller's order; nothing here sorts
    // them.
    for (int part = 0; part < 2; ++part) {
        for (const auto& p : pairs) {
            const std::string& s = part == 0 ? p.first : p.second;
            // The length leaves out the closing NUL but counts one inside the string, which is how
            // a plural keeps its forms together.
            table.push_back(static_cast<std::uint32_t>(s.size()));
            table.push_back(strings + static_cast<std::uint32_t>(text.size()));
            text += s;
            text += '\0';
        }
    }
    // Only the numbers depend on the byte order; the string bytes are the same in both.
    for (std::uint32_t v : table) word(v);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

class CatalogTest : public ::testing::Test {
  protected:
    // The loaded catalog outlives a test, so it is dropped here or the next test would start with
    // translated texts.
    void TearDown() override { ClearCatalog(); }
};

TEST_F(CatalogTest, ReadsBothByteOrdersContextsAndPlurals) {
    for (bool big : {false, true}) {
        // Byte 4 joins a context to its text. The plural strings need their explicit length of 8
        // (3 + 1 + 4), since a plain literal would end at the first NUL.
        ASSERT_TRUE(LoadCatalog(Mo({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                    {"参照", "..."},
                                    {std::string("caption\x04") + "Title", "Caption"},
                                    {std::string("one\0many", 8), std::string("One\0Many", 8)},
                                    {"untranslated", ""}},
                                   big)));
        EXPECT_EQ(Translate("参照"), "...");
        EXPECT_EQ(Translate("Title", "caption"), "Caption");
        EXPECT_EQ(Translate("Title"), "Title"); // not in that context
        EXPECT_EQ(Translate("one"), "One");     // a plural's first form
        // An empty translation counts as none, so the text itself comes back.
        EXPECT_EQ(Translate("untranslated"), "untranslated");
        EXPECT_EQ(Translate("not there"), "not there");
        EXPECT_EQ(Translate(""), ""); // the header is no text's translation
    }
}

TEST_F(CatalogTest, ABrokenCatalogLeavesEveryTextAsWritten) {
    const std::vector<std::uint8_t> good = Mo({{"OK", "Fine"}});
    // Overwrites one word of the good catalog, low byte first because that catalog is
    // little-endian. Offsets 0, 4, 8 and 12 are header words; 28 and 32 are the length and offset
    // of the first original.
    auto with = [&](std::size_t at, std::uint32_t value) {
        std::vector<std::uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return bytes;
    };
    std::vector<std::uint8_t> noNul = good;
    noNul.back() = 'x';
    // Some values would slip through 32-bit sums: 0x40000000 entries of 8 bytes wrap to 0, and
    // offset 0xFFFFFFFF plus length 2 wraps to 1. The good file has 52 bytes; cut to 49, it ends
    // inside Fine, which needs bytes 47 to 50.
    const std::pair<const char*, std::vector<std::uint8_t>> broken[] = {
        {"empty", {}},
        {"cut inside the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"cut inside the strings", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
        {"no magic", with(0, 0x12345678)},
        {"a later revision", with(4, 0x00020000)},
        {"more strings than bytes", with(8, 0x40000000)},
        {"a table past the end", with(12, 0xFFFFFFF0)},
        {"a string past the end", with(28 + 4, 0xFFFFFFFF)},
        {"a length past the end", with(28, 0x7FFFFFFF)},
        {"a string without its NUL", noNul},
        {"larger than any catalog", std::vector<std::uint8_t>(2u << 20, 0)},
    };
    for (const auto& [what, bytes] : broken) {
        // A good catalog is loaded before each broken one, to show that a failed load also drops
        // the catalog in use instead of keeping its words.
        ASSERT_TRUE(LoadCatalog(good));
        ASSERT_EQ(Translate("OK"), "Fine");
        EXPECT_FALSE(LoadCatalog(bytes)) << what;
        EXPECT_EQ(Translate("OK"), "OK") << what;
    }
}

TEST_F(CatalogTest, TheBuiltInEnglishCatalogTranslatesTheSystemsTexts) {
    ASSERT_TRUE(UseBuiltInCatalog("en"));
    EXPECT_EQ(Translate("参照"), "...");
    EXPECT_EQ(Translate("ｷｬﾝｾﾙ"), "Cancel");
    EXPECT_EQ(Translate("フォルダの選択"), "Select a folder");
    EXPECT_EQ(Translate("DORODOROChange"), "Melt");
    EXPECT_EQ(Translate("PleaseSetteingFirst", "caption"), "Vunt Screen Saver");
    EXPECT_EQ(Translate("OK"), "OK");
    // Asking for a language without a built-in catalog fails and also unloads the English one, as
    // the next line shows.
    EXPECT_FALSE(UseBuiltInCatalog("ja"));
    EXPECT_EQ(Translate("参照"), "参照");
}

// Records each box as the host receives it, after any translation, with the caption first.
class TranslatedBoxHost : public FakeHost {
  public:
    std::vector<std::string> boxes;
    void DesktopMessageBox(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
    }
};

TEST_F(CatalogTest, ABoxIsShownInTheCatalogsWords) {
    ResetProcessState();
    TranslatedBoxHost host;
    SetHost(&host);
    ShowMessageBox("ShutDownFailer CheckYourSystem", "Error!!");
    ShowMessageBox("PleaseSetteingFirst", "PleaseSetteingFirst");
    ShowMessageBox("失敗！！", "DirectSound");
    ShowMessageBox("cannot write /x: the settings are not saved", "エラー");
    // The same four boxes are shown again, so the first half of the expected list is as written
    // and the second half is in English. One string used as both text and caption gets two
    // translations, because captions are looked up in their own context. The write error has no
    // entry, so only its caption changes.
    ASSERT_TRUE(UseBuiltInCatalog("en"));
    ShowMessageBox("ShutDownFailer CheckYourSystem", "Error!!");
    ShowMessageBox("PleaseSetteingFirst", "PleaseSetteingFirst");
    ShowMessageBox("失敗！！", "DirectSound");
    ShowMessageBox("cannot write /x: the settings are not saved", "エラー");
    // The host is a local object, so it is detached before it goes out of scope; its recorded
    // boxes can still be compared below.
    SetHost(nullptr);
    const std::vector<std::string> expected = {
        "Error!!: ShutDownFailer CheckYourSystem",
        "PleaseSetteingFirst: PleaseSetteingFirst",
        "DirectSound: 失敗！！",
        "エラー: cannot write /x: the settings are not saved",
        "Error: The last run of the saver did not end cleanly. Check your system.",
        "Vunt Screen Saver: No settings yet: the saver runs with its defaults. Open its setup "
        "(vunt-screensaver /c) to change them.",
        "Click sound: The click sound cannot be played",
        "Error: cannot write /x: the settings are not saved",
    };
    EXPECT_EQ(host.boxes, expected);
}

} // namespace
} // namespace vunt
