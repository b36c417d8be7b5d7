// UTF-8 text decoded to code points, skipping broken bytes, for the text renderers of every
// backend.
#pragma once

#include <string>

namespace vunt {

// The code points of UTF-8 text; a byte that starts no valid sequence is skipped.
std::u32string DecodeUtf8(const std::string& text);

} // namespace vunt
