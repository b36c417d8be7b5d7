// Exact comparison of pictures with the committed golden PNGs under tests/golden/.
//
// ExpectMatchesGolden(frame, "display_zoom_double", layout) converts the frame to RGB with the
// identity ramp and compares it pixel for pixel with tests/golden/display_zoom_double.png. When
// the reference is missing or differs, the actual picture is written beside it as
// NAME.actual.png and the test fails, naming the count of differing pixels and the first one.
// To accept a new picture: look at NAME.actual.png, then rename it to NAME.png.
#pragma once

#include "display/Display.h"
#include "display/Surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vunt {

void ExpectMatchesGolden(const Surface& frame, const std::string& name, const PixelLayout& layout);
// The same for an RGB picture (3 bytes a pixel, rows 3 * width apart).
void ExpectMatchesGolden(int width, int height, const std::vector<std::uint8_t>& rgb,
                         const std::string& name);

// The folder of the golden pictures.
std::string GoldenFolder();

} // namespace vunt
