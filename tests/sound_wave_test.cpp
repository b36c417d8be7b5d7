// The RIFF/WAVE reader: which faults it reports, what it takes from the format chunk, bounds.
#include "resources/BuiltIn.h"
#include "sound/WaveReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vunt {
namespace {

using Bytes = std::vector<std::uint8_t>;

// RIFF numbers are little-endian, so the low byte goes first whatever the machine's own order:
// 11025 (0x2B11) becomes 11 2B 00 00.
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutText(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}

// A chunk: id, size (the body's unless given), body, and the pad byte after an odd body.
Bytes Chunk(const std::string& id, const Bytes& body, std::int64_t size = -1) {
    // The size is 64 bits wide so that -1 can mean "use the body's length" while 0xFFFFFFFF stays
    // available as a size to announce. An announced size changes nothing but the header; the body
    // is written in full either way.
    Bytes b;
    PutText(b, id);
    Put32(b, size < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(size));
    b.insert(b.end(), body.begin(), body.end());
    // Padding follows the real body length, not the announced size, and is not counted in the
    // header. A 3-byte body gives size 3 but a chunk of 8 + 3 + 1 = 12 bytes.
    if (body.size() % 2 == 1) b.push_back(0);
    return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}
Bytes Riff(const Bytes& inner, const std::string& form = "WAVE", std::int64_t size = -1) {
    // The form name is part of the RIFF body, so it counts in the size. With Fmt18 and kData
    // inside, that is 4 + 26 + 12 = 42.
    Bytes body;
    PutText(body, form);
    body.insert(body.end(), inner.begin(), inner.end());
    return Chunk("RIFF", body, size);
}
// An 18-byte format record: PCM, 2 channels, 11025 Hz, 8 bits, extra size 0x4142.
Bytes Fmt18() {
    // Little-endian fields in record order: tag 1, channels 2, rate 0x2B11 = 11025, bytes a second
    // 0x5622 = 22050, block 2, bits 8, extra 0x4142. kFmt18 holds the same values decoded, so the
    // two must change together.
    return {1, 0, 2, 0, 0x11, 0x2B, 0, 0, 0x22, 0x56, 0, 0, 2, 0, 8, 0, 0x42, 0x41};
}
Bytes Take(const Bytes& b, std::size_t n) {
    // n must not exceed b.size(), as the end iterator is not checked.
    return Bytes(b.begin(), b.begin() + n);
}

const WaveFormat kFmt18{1, 2, 11025, 22050, 2, 8, 0x4142};
const Bytes kData{1, 2, 3};
const Bytes kData4{1, 2, 3, 4};

TEST(ReadWave, FaultsFormatsAndBounds) {
    Bytes fmt40 = Fmt18();
    // Grows the 18-byte record to 40 bytes with filler, so a reader that took anything past the
    // record into the format would show 0x77 in the result.
    fmt40.resize(40, 0x77);
    // One file and what reading it must give. Cut files spell out their length by parts: 4 + 26 +
    // 8 + 2 is the form name, the whole fmt chunk, the data header and two of the three data
    // bytes, so {1, 2} is expected. Likewise 8 + 4 + 26 + 6 stops two bytes short of a full data
    // header.
    struct Case {
        const char* what;
        Bytes file;
        WaveFault fault;
        WaveFormat format;
        Bytes data;
    } cases[] = {
        {"plain", Riff(Cat({Chunk("fmt ", Fmt18()), Chunk("data", kData)})), WaveFault::None,
         kFmt18, kData},
        {"text",
         Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
         WaveFault::NotRiffWave,
         {},
         {}},
        {"empty", Bytes{}, WaveFault::NotRiffWave, {}, {}},
        {"header only", Take(Riff({}), 8), WaveFault::NotRiffWave, {}, {}},
        {"other form",
         Riff(Cat({Chunk("fmt ", Fmt18()), Chunk("data", kData)}), "AVI "),
         WaveFault::NotRiffWave,
         {},
         {}},
        {"4 GiB announced in 40 bytes",
         Riff(Cat({Chunk("fmt ", Fmt18()), Chunk("data", {})}), "WAVE", 0xFFFFFFF0),
         WaveFault::None, kFmt18, Bytes{}},
        {"a streaming writer's sizes: RIFF and data 0xFFFFFFFF",
         Riff(Cat({Chunk("fmt ", Fmt18()), Chunk("data", kData4, 0xFFFFFFFF)}), "WAVE", 0xFFFFFFFF),
         WaveFault::None, kFmt18, kData4},
        {"RIFF after another top-level chunk",
         Cat({Chunk("JUNK", {9, 9, 9}), Riff(Cat({Chunk("fmt ", Fmt18()), Chunk("data", kData)}))}),
         WaveFault::None, kFmt18, kData},
        {"no fmt", Riff(Chunk("data", kData)), WaveFault::NoFmtChunk, {}, {}},
        {"chunk size overflowing before fmt",
         Riff(Cat(
             {Chunk("LIST", {1, 2}, 0xFFFFFFFF), Chunk("fmt ", Fmt18()), Chunk("data", kData)})),
         WaveFault::NoFmtChunk,
         {},
         {}},
        {"fmt body past the RIFF: cut, and then no data",
         Riff(Chunk("fmt ", Fmt18(), 1000)),
         WaveFault::NoDataChunk,
         {},
         {}},
        {"no data", Riff(Chunk("fmt ", Fmt18())), WaveFault::NoDataChunk, {}, {}},
        {"data before fmt",
         Riff(Cat({Chunk("data", kData), Chunk("fmt ", Fmt18())})),
         WaveFault::NoDataChunk,
         {},
         {}},
        {"data cut short by the end of the file: what it holds",
         Riff(Cat({Chunk("fmt ", Fmt18()), Chunk("data", kData4, 0x7FFFFFF0)})), WaveFault::None,
         kFmt18, kData4},
        {"data cut short by the RIFF size: what the RIFF holds",
         Riff(Cat({Chunk("fmt ", Fmt18()), Chunk("data", kData)}), "WAVE", 4 + 26 + 8 + 2),
         WaveFault::None, kFmt18, Bytes{1, 2}},
        {"a data header cut short",
         Take(Riff(Cat({Chunk("fmt ", Fmt18()), Chunk("data", kData)})), 8 + 4 + 26 + 6),
         WaveFault::NoDataChunk,
         {},
         {}},
        {"the last pad byte left out but counted",
         Take(Riff(Cat({Chunk("fmt ", Fmt18()), Chunk("data", kData)})), 8 + 4 + 26 + 8 + 3),
         WaveFault::None, kFmt18, kData},
        {"RIFF announcing two bytes past the file",
         Cat({Riff(Cat({Chunk("fmt ", Fmt18()), Chunk("data", {1, 2})}), "WAVE",
                   4 + 26 + 8 + 2 + 2)}),
         WaveFault::None, kFmt18, Bytes{1, 2}},
        {"odd chunks padded",
         Riff(Cat({Chunk("LIST", {5, 5, 5}), Chunk("fmt ", Fmt18()), Chunk("fact", {7}),
                   Chunk("data", kData)})),
         WaveFault::None, kFmt18, kData},
        {"short fmt leaves the rest 0",
         Riff(Cat({Chunk("fmt ", Take(Fmt18(), 14)), Chunk("data", kData)})), WaveFault::None,
         WaveFormat{1, 2, 11025, 22050, 2, 0, 0}, kData},
        {"long fmt read to the record's size",
         Riff(Cat({Chunk("fmt ", fmt40), Chunk("data", kData)})), WaveFault::None, kFmt18, kData},
        {"empty data", Riff(Cat({Chunk("fmt ", Fmt18()), Chunk("data", {})})), WaveFault::None,
         kFmt18, Bytes{}},
    };
    for (const Case& c : cases) {
        // A fresh WaveFile for each case, so nothing is left over from the one before. The failing
        // cases expect a blank format and no data, even where a good fmt chunk came before the
        // fault was found.
        WaveFile wave;
        // EXPECT rather than ASSERT lets the remaining cases run after a failure, and c.what tells
        // which case it was.
        EXPECT_EQ(ReadWave(c.file, wave), c.fault) << c.what;
        EXPECT_EQ(wave.Format, c.format) << c.what;
        EXPECT_EQ(Bytes(wave.Data.begin(), wave.Data.end()), c.data) << c.what;
    }
}

TEST(ReadWave, BuiltInClick) {
    WaveFile wave;
    const auto file = BuiltInResource("wave", 118);
    // The ASSERTs end the test here, since the values below mean nothing for a wrong or unreadable
    // resource.
    ASSERT_EQ(file.size(), 3982u);
    ASSERT_EQ(ReadWave(file, wave), WaveFault::None);
    EXPECT_EQ(wave.Format.FormatTag, 1);
    EXPECT_EQ(wave.Format.Channels, 1);
    EXPECT_EQ(wave.Format.SamplesPerSec, 22050u);
    EXPECT_EQ(wave.Format.BitsPerSample, 16);
    // 3924 bytes of 16-bit mono are 1962 samples, about 89 ms at 22050 Hz. The other 58 bytes of
    // the file are headers and chunks besides the samples.
    EXPECT_EQ(wave.Data.size(), 3924u);
}

} // namespace
} // namespace vunt
