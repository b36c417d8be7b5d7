// The settings file: the three encodings, the default record, early ends, any bytes, the file.
#include "platform/NullPlatform.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A firstField above 1 starts in the middle of a record. It matters even for empty bytes, because
// the field number decides which default a missing field reads.
SettingsStream StreamOf(const Bytes& bytes, int firstField = 1) {
    SettingsStream stream;
    stream.bytes = bytes;
    stream.nextField = firstField;
    return stream;
}

// A file that cannot be opened gives empty bytes, so a comparison fails instead of throwing.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces the old contents. The temporary stream closes at the end of the statement, so the bytes
// are in the file before the next line of a test reads it.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// A fresh folder for one test, removed afterwards.
class SettingsFolder : public ::testing::Test {
  protected:
    void SetUp() override { folder = FreshTestFolder("vunt-settings"); }
    void TearDown() override { fs::remove_all(folder); }
    fs::path File() const { return folder / "VuntScreenSaver.ini"; }

    fs::path folder;
};

// Every value of a record different from the default record's.
Settings UnusualSettings() {
    Settings s = DefaultSettings();
    for (const SettingsField& f : SettingsFieldTable()) {
        // The length differs from field to field, so a value read into the wrong field shows:
        // field 2 gets 8 times 'c'. The longest possible, 52 * 4 = 208, still fits a one-byte
        // length.
        if (f.text)
            s.*f.text = std::string(static_cast<std::size_t>(f.number * 4), 'a' + f.number % 26);
        if (f.numberValue) s.*f.numberValue = 1000 + f.number;
        // The highest field number is 52, so the value is at most 252 and does not wrap.
        if (f.byte) s.*f.byte = static_cast<std::uint8_t>(200 + f.number);
    }
    return s;
}

TEST(SettingsRecord, DefaultRecordIsTheDefaultColumnByteForByte) {
    const auto record = DefaultSettingsRecord();
    ASSERT_EQ(record.size(), 113u);
    EXPECT_EQ(Bytes(record.begin(), record.end()), EncodeSettings(DefaultSettings()));

    // Walks the same bytes one field at a time, which names the field that differs. Numbers are
    // stored as text, so ReadTextField serves for them too.
    SettingsStream stream = StreamOf(Bytes(record.begin(), record.end()));
    for (const SettingsField& f : SettingsFieldTable()) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(stream.nextField, f.number);
        if (f.encoding == FieldEncoding::Byte)
            EXPECT_EQ(ReadByteField(stream), f.defaultByte);
        else
            EXPECT_EQ(ReadTextField(stream), f.defaultText);
    }
    // The 52 fields use up the record exactly, with no byte left over.
    EXPECT_EQ(stream.pos, 113u);

    const Settings s = DecodeSettings(record);
    EXPECT_EQ(s, DefaultSettings());
    // Literal values from here on: the checks above compare the record, the table and the defaults
    // only with one another.
    EXPECT_EQ(s.VuntPicture, "default");
    EXPECT_EQ(s.BasicColorG, 200);
    EXPECT_EQ(s.TypeSpeed, 7);
    EXPECT_EQ(s.SpreadA1, 11);
    EXPECT_EQ(s.TPartition2, 14);
    EXPECT_EQ(s.MOTYAP, 13);
    EXPECT_EQ(s.ChangdTime, 1);
    EXPECT_EQ(s.ExpChange, 1);
}

TEST(SettingsRecord, TableNamesAndGroups) {
    ASSERT_EQ(SettingsFieldTable().size(), 52u);
    EXPECT_STREQ(FindSettingsField(17)->name, "3D Polygon");
    EXPECT_STREQ(FindSettingsField(43)->name, "ChangdTime");
    // Field numbers start at 1, so 0 and 53 are the nearest numbers outside the table.
    EXPECT_EQ(FindSettingsField(0), nullptr);
    EXPECT_EQ(FindSettingsField(53), nullptr);
    // The eight change mode fields must stay consecutive in the table and in the same order as
    // ChangeModeFields, since the field number is computed from the index.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(FindSettingsField(kChangeModeFirstField + static_cast<int>(i))->byte,
                  ChangeModeFields()[i]);
    }
}

TEST(SettingsRecord, AnyRecordSurvivesEncodeAndDecode) {
    const Settings s = UnusualSettings();
    EXPECT_EQ(DecodeSettings(EncodeSettings(s)), s);
    Settings negative = DefaultSettings();
    negative.PassTime = -5;
    // INT32_MIN has no positive counterpart in 32 bits, so a writer that negates before making
    // digits would break here.
    negative.toBlankScrTime = INT32_MIN;
    EXPECT_EQ(DecodeSettings(EncodeSettings(negative)), negative);
}

// A text field is one length byte followed by that many bytes. A zero inside is data and does not
// end the text, which is why that case builds its expected string with an explicit length.
TEST(SettingsCodec, TextFields) {
    struct Case {
        Bytes bytes;
        std::string want;
        std::size_t posAfter;
    } cases[] = {
        {{0}, "", 1},
        {{3, 'a', 'b', 'c', 'z'}, "abc", 4},
        {{3, 'a', 0, 'c'}, std::string("a\0c", 3), 4},
        {{2, 0x82, 0xA0}, "\x82\xA0", 3},
        {{5, 'a', 'b'}, "", 3}, // cut short: field 1's default, nothing more is read
    };
    for (const Case& c : cases) {
        SettingsStream stream = StreamOf(c.bytes);
        EXPECT_EQ(ReadTextField(stream), c.want);
        EXPECT_EQ(stream.pos, c.posAfter);
        EXPECT_EQ(stream.nextField, 2);
    }
    // The braces make one element of value 200, the length byte, not 200 elements. A length above
    // 127 also shows that the byte is read as unsigned.
    Bytes longText{200};
    longText.insert(longText.end(), 200, 'x');
    SettingsStream stream = StreamOf(longText);
    EXPECT_EQ(ReadTextField(stream), std::string(200, 'x'));
}

TEST(SettingsCodec, NumberAndByteFieldsAndTheirDefaults) {
    // Reading starts at field 4: the length 3 and " -7" give -7, then 0xFF is field 5. The bytes
    // are then used up, and fields 6 to 9 come from the defaults while nextField goes on counting.
    SettingsStream stream = StreamOf({3, ' ', '-', '7', 0xFF}, 4);
    EXPECT_EQ(ReadNumberField(stream), -7);
    EXPECT_EQ(ReadByteField(stream), 0xFF);
    EXPECT_EQ(stream.nextField, 6);
    EXPECT_EQ(ReadNumberField(stream), 200); // field 6 is missing: BasicColor G's default
    EXPECT_EQ(ReadNumberField(stream), 0);
    EXPECT_EQ(ReadByteField(stream), 0); // OpeningCut
    EXPECT_EQ(ReadByteField(stream), 1); // Resume
    // Field 53 is past the table and has no default, so text reads as empty and a byte as 0.
    stream = StreamOf({}, 53);
    EXPECT_EQ(ReadTextField(stream), "");
    EXPECT_EQ(ReadByteField(stream), 0);
}

// White space is skipped, one sign is taken, and digits count up to the first other character;
// without digits the value is 0. Larger values keep their low 32 bits: 4294967301 - 4294967296 =
// 5.
TEST(SettingsCodec, AtoiReading) {
    struct Case {
        std::string text;
        std::int32_t want;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"200", 200},
        {"007", 7},
        {" \t\n\v\f\r12", 12},
        {"+9", 9},
        {"-5", -5},
        {"12abc", 12},
        {"3 4", 3},
        {std::string{'4', 0, '5'}, 4},
        {"abc", 0},
        {"--5", 0},
        {"- 5", 0},
        {"+", 0},
        {std::string{'\xA0', '5'}, 0},
        {"2147483646", 2147483646},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN}, // beyond 32 bits the value wraps
        {"4294967295", -1},
        {"4294967301", 5},
        {"-2147483648", INT32_MIN},
        {"99999999999999999999", static_cast<std::int32_t>(0x630FFFFFu)},
    };
    for (const Case& c : cases) EXPECT_EQ(AtoiValue(c.text), c.want) << '"' << c.text << '"';
}

TEST(SettingsCodec, Writers) {
    Bytes out;
    WriteNumberField(out, 0);
    WriteNumberField(out, 2147483646);
    WriteByteField(out, 0xC8);
    // The length byte holds at most 255, so the 300 characters are cut to 255 and written after
    // 0xFF.
    WriteTextField(out, std::string(300, 'q'));
    Bytes want = {1, '0', 10};
    const std::string big = "2147483646";
    want.insert(want.end(), big.begin(), big.end());
    want.insert(want.end(), {0xC8, 0xFF});
    want.insert(want.end(), 255, 'q');
    EXPECT_EQ(out, want);
}

TEST(SettingsCodec, EveryCutOfTheDefaultRecordReadsTheDefaults) {
    const auto record = DefaultSettingsRecord();
    // Whole fields before the cut already hold defaults and the rest fall back to them, so the
    // result is the same at each length from 0 to the full 113.
    for (std::size_t cut = 0; cut <= record.size(); ++cut) {
        EXPECT_EQ(DecodeSettings(record.first(cut)), DefaultSettings()) << "cut " << cut;
    }
}

// Fields held in full keep their values; from the first field cut short on, every field reads
// the default record's value.
TEST(SettingsCodec, CutRecordKeepsWholeFieldsAndDefaultsTheRest) {
    const Settings unusual = UnusualSettings();
    const Settings defaults = DefaultSettings();
    std::vector<std::size_t> fieldEnd;
    for (const SettingsField& f : SettingsFieldTable()) {
        // A fresh stream is read from field 1 through this one, and its position afterwards is
        // where the field ends. Entry n - 1 belongs to field n.
        SettingsStream probe = StreamOf(EncodeSettings(unusual));
        Settings ignored;
        ReadSettingsFields(probe, 1, f.number, ignored);
        fieldEnd.push_back(probe.pos);
    }
    const Bytes full = EncodeSettings(unusual);
    for (std::size_t cut = 0; cut <= full.size(); ++cut) {
        const Settings got = DecodeSettings(std::span(full).first(cut));
        for (const SettingsField& f : SettingsFieldTable()) {
            // A field counts as held when the cut falls exactly at its end. Field 1 is a length
            // byte and 4 characters, ending at 5: a cut at 4 gives its default, a cut at 5 its
            // value.
            const bool held = fieldEnd[static_cast<std::size_t>(f.number - 1)] <= cut;
            const Settings& want = held ? unusual : defaults;
            SCOPED_TRACE(std::string(f.name) + " cut " + std::to_string(cut));
            if (f.text) {
                ASSERT_EQ(got.*f.text, want.*f.text);
            } else if (f.numberValue) {
                ASSERT_EQ(got.*f.numberValue, want.*f.numberValue);
            } else {
                ASSERT_EQ(got.*f.byte, want.*f.byte);
            }
        }
    }
}

TEST(SettingsCodec, RandomBytesReadInTwoPassesLikeOne) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(20251220);
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes(random() % 400);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random() % 4 == 0 ? random() % 8 : random());
        SettingsStream stream = StreamOf(bytes);
        Settings twoPasses;
        ReadSettingsFields(stream, 1, 8, twoPasses);
        // The second pass goes on from the position and field number the first one left in the
        // stream. Even when the bytes end early, nextField must reach 53 and pos must stay within
        // the data.
        ReadSettingsFields(stream, 9, 52, twoPasses);
        EXPECT_LE(stream.pos, bytes.size());
        EXPECT_EQ(stream.nextField, 53);
        ASSERT_EQ(twoPasses, DecodeSettings(bytes));
    }
}

TEST(SettingsCodec, RangesSkipAheadAndStartAgain) {
    const Settings unusual = UnusualSettings();
    SettingsStream stream = StreamOf(EncodeSettings(unusual));
    Settings got = DefaultSettings();
    // The stream stands at field 1, so fields 1 and 2 are passed over without being stored, and
    // VuntPicture keeps its default.
    ReadSettingsFields(stream, 3, 4, got);
    EXPECT_EQ(got.Password, unusual.Password);
    EXPECT_EQ(got.PassTime, unusual.PassTime);
    EXPECT_EQ(got.VuntPicture, "default");
    // Field 2 lies behind the stream, which now stands at 5, so reading has to start again from
    // the first byte.
    ReadSettingsFields(stream, 2, 2, got);
    EXPECT_EQ(got.VuntPicture, unusual.VuntPicture);
    EXPECT_EQ(stream.nextField, 3);
}

TEST_F(SettingsFolder, MissingOrEmptyFileGetsTheNoticeAndTheDefaultRecord) {
    EXPECT_EQ(MissingSettingsNotice(), (Notice{"PleaseSetteingFirst", "PleaseSetteingFirst"}));
    for (bool empty : {false, true}) {
        // Removes the file that the previous round created; without this the second round would
        // not begin from its own state.
        fs::remove(File());
        if (empty) WriteFile(File(), {});
        SettingsStream stream;
        EXPECT_FALSE(ReadSettingsFile(folder.string(), stream));
        EXPECT_FALSE(stream.open);
        CreateDefaultSettings(folder.string(), stream);
        const auto record = DefaultSettingsRecord();
        EXPECT_EQ(ReadFile(File()), Bytes(record.begin(), record.end()));
        // The stream gets the same bytes as the file and is open at field 1, so the settings can
        // be read without opening the file again.
        EXPECT_EQ(stream.bytes, Bytes(record.begin(), record.end()));
        EXPECT_TRUE(stream.open);
        EXPECT_EQ(stream.nextField, 1);
        EXPECT_EQ(fs::status(File()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

// Only an empty file counts as missing. A short one is neither refused nor filled up on disk: its
// 5 bytes are one whole field, and the others take defaults when decoded.
TEST_F(SettingsFolder, ExistingFiveByteFileIsReadAsItIs) {
    const Bytes five = {4, 'a', 'b', 'c', 'd'};
    WriteFile(File(), five);
    SettingsStream stream;
    ASSERT_TRUE(ReadSettingsFile(folder.string(), stream));
    EXPECT_EQ(stream.bytes, five);
    EXPECT_EQ(ReadFile(File()), five);
    Settings want = DefaultSettings();
    want.SusiePlugIn = "abcd";
    EXPECT_EQ(DecodeSettings(stream.bytes), want);
}

TEST_F(SettingsFolder, UnwritableFolderRunsOnTheDefaultsInMemory) {
    SettingsStream stream;
    EXPECT_FALSE(ReadSettingsFile((folder / "no-such-folder").string(), stream));
    // The file cannot be created here, yet the stream must still end up open with the default
    // record. The missing folder is not made on the way.
    CreateDefaultSettings((folder / "no-such-folder").string(), stream);
    EXPECT_TRUE(stream.open);
    EXPECT_EQ(DecodeSettings(stream.bytes), DefaultSettings());
    EXPECT_FALSE(fs::exists(folder / "no-such-folder"));
}

TEST_F(SettingsFolder, WriterKeepsALongerFileTailAndMakesTheFilePrivate) {
    // 400 bytes are more than the new record needs, so the last 0x55 shows whether the writer
    // overwrites in place or truncates. Decoding stops after field 52 and ignores the tail.
    Bytes old(400, 0x55);
    WriteFile(File(), old);
    // Group and others may read the old file, so the later check proves that writing narrows the
    // permissions of an existing file too.
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    Settings s = DefaultSettings();
    s.Password = std::string(200, 'p');
    s.TypeSpeed = 30;
    ASSERT_TRUE(WriteSettingsFile(folder.string(), s));
    const Bytes written = ReadFile(File());
    EXPECT_EQ(written.size(), 400u);
    EXPECT_EQ(DecodeSettings(written), s);
    EXPECT_EQ(written.back(), 0x55);
    EXPECT_EQ(fs::status(File()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // With no old file there is no tail to keep, and the size is that of the record alone.
    fs::remove(File());
    ASSERT_TRUE(WriteSettingsFile(folder.string(), DefaultSettings()));
    EXPECT_EQ(ReadFile(File()).size(), 113u);
    EXPECT_FALSE(WriteSettingsFile((folder / "no-such-folder").string(), s));
}

} // namespace
} // namespace vunt
