// The picture check: the slideshow's own picks over one round of its walk, told file by file.
#include "pictures/PictureCheck.h"

#include "common/FileIo.h"
#include "common/ProgramFolder.h"
#include "pictures/BmpReader.h"
#include "pictures/ChangePick.h"
#include "pictures/FolderScan.h"
#include "pictures/PictureLoad.h"
#include "vunt/picture_plugin.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace vunt {

namespace {

// Runs the slideshow's own picker over a folder and turns the recorded trials into verdicts, so
// the report follows the same loading path as the show. CheckPictureFolder drives the walk and
// hands each trial to JudgeBmp or JudgePlugins, which find the reader and the reason for a
// refusal. For a refused BMP the headers are read again to explain it; for plug-ins the recorded
// answers suffice. VerdictLine then makes one line of each verdict, with PrintableText escaping
// names that come from outside.
constexpr const char* kBmpReader = "BMP reader";

// The entry's name in a path the walk built from folder (JoinPath).
std::string NameIn(const std::string& folder, const std::string& path) {
    // An empty folder or a path that does not begin with it comes back whole. With folder "pics",
    // "pics/a.bmp" leaves "/a.bmp", and the separator is then dropped; a folder already ending in
    // a separator leaves the bare name directly.
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return path;
    std::string name = path.substr(folder.size());
    if (!name.empty() && (name[0] == '/' || name[0] == kPathSeparator)) name.erase(0, 1);
    return name;
}

std::string BareName(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// ".xyz" of a name, empty when it has none (a leading dot only marks a hidden file).
std::string ExtensionOf(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

std::string NoReaderTakes(const std::string& name) {
    const std::string extension = ExtensionOf(name);
    return "no reader takes " + (extension.empty() ? std::string("this file") : extension);
}

// Reads a little-endian number by going from the last byte to the first: 36 01 gives 1, then (1 <<
// 8) | 0x36 = 0x136 = 310. It checks no bounds, so the caller must know that at + bytes lies
// within b.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// Why our BMP reader refused the file, from its headers; a general word where they look sound.
std::string BmpProblem(const std::string& path) {
    std::vector<std::uint8_t> head;
    // 54 bytes are the 14-byte file header and a 40-byte info header, enough for every field read
    // below. A shorter file gives a shorter head, which is why the size is tested again before
    // each group of fields.
    if (!ReadFilePrefix(ProgramPath(path), 54, head)) return "the file cannot be read";
    if (head.size() < 2 || head[0] != 'B' || head[1] != 'M')
        return "not a BMP file (it does not start with \"BM\")";
    // 14 + 12 = 26 bytes hold the smallest header, the 12-byte core one. Its sides and depth are
    // 16-bit fields at other offsets than in the longer headers, hence the choices on core below.
    if (head.size() < 26) return "the file ends inside its headers";
    const std::uint32_t headerSize = Le(head, 14, 4);
    const bool core = headerSize == 12;
    const bool known = core || headerSize == 40 || headerSize == 52 || headerSize == 56 ||
                       headerSize == 108 || headerSize == 124;
    if (!known) return "a BMP header of " + std::to_string(headerSize) + " bytes, not one it reads";
    if (!core && head.size() < 54) return "the file ends inside its headers";
    const std::int64_t width = core ? Le(head, 18, 2) : static_cast<std::int32_t>(Le(head, 18, 4));
    std::int64_t height = core ? Le(head, 20, 2) : static_cast<std::int32_t>(Le(head, 22, 4));
    height = height < 0 ? -height : height;
    if (width < 1 || height < 1 || width > kMaxBmpSide || height > kMaxBmpSide)
        return "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels: each side must be 1 to " + std::to_string(kMaxBmpSide);
    const std::uint32_t bits = core ? Le(head, 24, 2) : Le(head, 28, 2);
    const std::uint32_t compression = core ? 0 : Le(head, 30, 4);
    if (compression > 6) return "an unknown compression (" + std::to_string(compression) + ")";
    if (bits == 0 || bits > 32) return std::to_string(bits) + " bits a pixel, not a depth it reads";
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(ProgramPath(path), error);
    // Only for these compressions does the size of the pixel data follow from the sides and depth.
    // If the file size cannot be had, the general words at the end are used.
    if (!error && (compression == 0 || compression == 3)) {
        // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) /
        // 32 = 3 words, so 12 bytes. Two such rows starting at offset 54 need 54 + 24 = 78 bytes.
        // The sides and depth were limited above, so the 64-bit sums cannot overflow.
        const std::uint64_t rows = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
        const std::uint64_t need = Le(head, 10, 4) + rows * static_cast<std::uint64_t>(height);
        if (size < need)
            return "the file ends before its last row of pixels (" + std::to_string(size) + " of " +
                   std::to_string(need) + " bytes)";
    }
    return "broken or unsupported BMP data";
}

// A GetPicture result in words, for a plug-in that gave none of its own.
std::string ResultWords(int result) {
    switch (result) {
    case VUNT_PICTURE_NOT_IMPLEMENTED:
        return "it cannot read this kind of file";
    case VUNT_PICTURE_CANCELLED:
        return "the decoding was cancelled";
    case VUNT_PICTURE_UNKNOWN_FORMAT:
        return "not a format it reads";
    case VUNT_PICTURE_BROKEN_DATA:
        return "broken picture data";
    case VUNT_PICTURE_NO_MEMORY:
        return "too large for the memory it may use";
    case VUNT_PICTURE_MEMORY_ERROR:
        return "a memory error";
    case VUNT_PICTURE_READ_ERROR:
        return "the file could not be read";
    case VUNT_PICTURE_INTERNAL_ERROR:
        return "an internal error";
    default:
        return "error " + std::to_string(result);
    }
}

// A plug-in call that did not answer, in words; empty when it answered.
std::string Unanswered(const PluginAnswer& answer) {
    const std::string name = BareName(answer.plugin);
    switch (answer.outcome) {
    case PluginOutcome::Refused:
        return "another user's plug-in (" + PrintableText(answer.plugin) +
               ": it or its folder is not yours alone)";
    case PluginOutcome::Broke:
        return "the plug-in broke (" + PrintableText(name) + ")";
    case PluginOutcome::NotLoaded:
        return "the plug-in " + PrintableText(name) + " could not be loaded";
    case PluginOutcome::NoExport:
        // getPicture tells which of the two calls was being made, and so which export was missing.
        return "the plug-in " + PrintableText(name) + " lacks " +
               (answer.getPicture ? VUNT_GET_PICTURE_NAME : VUNT_IS_SUPPORTED_NAME);
    default:
        return {};
    }
}

PictureVerdict JudgeBmp(const PictureTrial& trial, PictureVerdict verdict) {
    verdict.reader = kBmpReader;
    verdict.shown = trial.shown;
    // The file is opened again only for a refusal, and not when the trial already found it
    // unreadable.
    if (!trial.shown)
        verdict.why = trial.unreadable ? "the file cannot be read" : BmpProblem(trial.path);
    return verdict;
}

PictureVerdict JudgePlugins(const PictureTrial& trial, PictureVerdict verdict, bool folder) {
    // An empty plugin means that none took the file, so the reader stays empty and the reason
    // comes from the entry's kind or the last answer.
    if (trial.plugin.empty()) {
        if (folder) {
            verdict.why = "a folder, not a picture";
        } else if (trial.answers.empty()) {
            verdict.why = NoReaderTakes(verdict.name) + " (no plug-in in the plug-in folder)";
        } else {
            // Only the last answer counts here: a failure of an earlier plug-in goes unmentioned
            // if a later one answered.
            const std::string failed = Unanswered(trial.answers.back());
            verdict.why = failed.empty() ? NoReaderTakes(verdict.name) : failed;
        }
        return verdict;
    }
    verdict.reader = BareName(trial.plugin);
    verdict.shown = trial.shown;
    if (trial.shown) return verdict;
    // Searched from the end for the latest decoding call; answers to the support question are
    // passed over.
    const auto decode = std::find_if(trial.answers.rbegin(), trial.answers.rend(),
                                     [](const PluginAnswer& a) { return a.getPicture; });
    if (decode == trial.answers.rend()) {
        verdict.why = "it was not decoded";
    } else if (const std::string failed = Unanswered(*decode); !failed.empty()) {
        // The failure text names the plug-in itself, so the reader is cleared and VerdictLine uses
        // its shorter form.
        verdict.reader.clear();
        verdict.why = failed;
    } else if (decode->result != VUNT_PICTURE_OK) {
        verdict.why =
            decode->refusal.empty() ? ResultWords(decode->result) : PrintableText(decode->refusal);
    } else {
        // Reached when the plug-in reported success and yet nothing was shown, so the cause lies
        // in what it returned or in making the picture from it.
        verdict.why = trial.brokenBlocks ? "it handed back a picture that is not one"
                                         : "no memory for the picture";
    }
    return verdict;
}

bool IsFolderEntry(const FolderScan& scan, const std::string& name) {
    return std::any_of(scan.entries.begin(), scan.entries.end(),
                       [&](const FolderEntry& e) { return e.name == name && e.isFolder; });
}

// The length of a UTF-8 sequence starting at text[i] (2 to 4), 0 when none starts there.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Continuation bytes and the lead bytes C0 and C1, which could only begin overlong forms, give
    // 0. Bytes above F4 fall through to 3 here and are turned away on the next line, which also
    // stops a sequence cut off by the end of the text.
    const std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (n == 0 || c > 0xF4 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    }
    const auto c1 = static_cast<unsigned char>(text[i + 1]);
    // The second byte decides the remaining bad cases: overlong forms after E0 and F0, surrogates
    // after ED, and values above U+10FFFF after F4. Reading it is within bounds because n is at
    // least 2 here.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 >= 0x90))
        return 0;
    // C1 controls (U+0080 to U+009F) are controls too.
    if (c == 0xC2 && c1 < 0xA0) return 0;
    return n;
}

} // namespace

std::string PrintableText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += text[i++];
            continue;
        }
        // A valid sequence is copied whole. Otherwise just one byte is escaped and the scan
        // resumes at the next, so E2 82 followed by "x" becomes \xE2\x82x and the "x" survives.
        if (const std::size_t n = c >= 0x80 ? Utf8Length(text, i) : 0; n > 0) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        // An escape takes 4 characters and a terminator, so 8 bytes are enough.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        out += escaped;
        ++i;
    }
    return out;
}

std::vector<PictureVerdict> CheckPictureFolder(const std::string& folder,
                                               const std::string& pluginFolder) {
    std::vector<PictureVerdict> verdicts;
    std::vector<PictureTrial> trials;
    // Declared after trials, so it is destroyed first and never outlives the list it was given.
    RecordPictureTrials recording(trials);
    std::set<std::string> tried;
    FolderScan scan;
    for (bool more = true; more;) {
        const std::size_t before = trials.size();
        // The walk is moved into the pick and taken back on the next line, so each round goes on
        // where the last one stopped.
        ChangePick pick = PickNextPicture(std::move(scan), folder, pluginFolder);
        scan = std::move(pick.scan);
        // A pick that tried nothing, as in an empty walk, would repeat for ever; it ends the loop
        // here.
        more = trials.size() > before;
        for (std::size_t i = before; more && i < trials.size(); ++i) {
            const PictureTrial& trial = trials[i];
            // A path seen before means that the walk has wrapped: trials of a, b and a again leave
            // two verdicts, and the rest of that pick is dropped.
            more = tried.insert(trial.path).second;
            if (!more) break;
            PictureVerdict verdict;
            verdict.name = NameIn(folder, trial.path);
            verdicts.push_back(
                trial.bmp ? JudgeBmp(trial, verdict)
                          : JudgePlugins(trial, verdict, IsFolderEntry(scan, verdict.name)));
        }
        // Each trial holds only what the lines need: the pictures themselves are gone already.
        trials.erase(trials.begin() + static_cast<std::ptrdiff_t>(before), trials.end());
    }
    return verdicts;
}

std::string VerdictLine(const PictureVerdict& verdict) {
    std::string line = PrintableText(verdict.name) + ": ";
    if (verdict.shown) return line + "shown by " + PrintableText(verdict.reader);
    // Without a reader the line reads, for example, "x.abc: refused: no reader takes .abc".
    if (verdict.reader.empty()) return line + "refused: " + verdict.why;
    return line + "refused by " + PrintableText(verdict.reader) + ": " + verdict.why;
}

} // namespace vunt
