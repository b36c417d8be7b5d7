// The largest image a HEIF file declares, read from its boxes before libheif decodes any: libheif
// allocates a grid's or an overlay's canvas, and decodes each tile, at the sizes the file states.
#pragma once

#include <cstdint>
#include <cstdio>

namespace vuntpic {

// The pixels of the largest image item (by its ispe property) and of the largest grid or overlay
// canvas of the file; false when its meta box is missing, broken or over 16 MiB.
bool LargestHeifImages(std::FILE* file, std::int64_t& item, std::int64_t& canvas);

} // namespace vuntpic
