// What the slideshow does with each file of a picture folder, in the order its walk meets them.
#pragma once

#include <string>
#include <vector>

namespace vunt {

// One file of the walk: shown by a reader, or refused and why.
struct PictureVerdict {
    std::string name;   // the entry's bare name
    bool shown = false; // decoded as the slideshow decodes it
    std::string reader; // "BMP reader" or the plug-in's file name (empty when none took it)
    std::string why;    // for a refusal: the reason in words, as printable text
};

// Walks folder as the slideshow does from its start (the same picks: the "bmp" test, the plug-in
// retry, each picture decoded through the loaders) for one round, until the walk comes back to a
// file it has tried or tries nothing: every file it meets, in that order, with its outcome.
std::vector<PictureVerdict> CheckPictureFolder(const std::string& folder,
                                               const std::string& pluginFolder);
// "NAME: shown by READER", "NAME: refused by READER: WHY" or "NAME: refused: WHY"; the name with
// control bytes and bytes that are not UTF-8 shown as \xHH.
std::string VerdictLine(const PictureVerdict& verdict);
// text with control bytes (C0, DEL, C1) and bytes that are not UTF-8 shown as \xHH, so that
// words from a file or a plug-in stay one plain line.
std::string PrintableText(const std::string& text);

} // namespace vunt
