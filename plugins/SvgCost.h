// What an SVG document will cost librsvg, read from its text before librsvg parses it: the tree,
// the text it lays out, the pictures embedded in it and the layers its rendering stacks up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vuntpic {

struct SvgCost {
    std::int64_t elements = 0, depth = 0, filterSteps = 0, characters = 0, picturePixels = 0;
    // Why the document is refused before any cost counts, or "" when it is not.
    std::string problem;
};

// Counts generously: markup inside comments and character data counts as elements too.
SvgCost EstimateSvg(std::string_view text);

} // namespace vuntpic
