// The sizes a reader of the plug-in takes, and the refusal of a picture outside them.
#pragma once

#include "SampledPicture.h"

#include <cstdint>
#include <string>

namespace vuntpic {

// Sizes in the words of a refusal: whole mebibytes ("2047 MiB"), megapixels of a million
// rounded to the nearest, with a tenth below 10 ("80 MP", "6.3 MP").
std::string Mebibytes(std::uint64_t bytes);
std::string Megapixels(std::uint64_t pixels);

// Starts the picture at its stored size and orientation, or refuses it with `code` and a reason
// naming `format` and the size; VUNT_PICTURE_OK when it started.
int StartPicture(SampledPicture& picture, const char* format, std::int64_t width,
                 std::int64_t height, int code, int orientation = kUpright);

} // namespace vuntpic
