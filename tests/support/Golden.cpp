// Golden-picture comparison: exact match with a committed PNG, the actual picture kept on failure.
#include "support/Golden.h"

#include "backends/headless/Png.h"
#include "display/Present.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace vunt {

// VUNT_SOURCE_DIR is fixed at build time, so references are read from the source tree, and failure
// pictures written there, whatever the current folder.
std::string GoldenFolder() {
    return std::string(VUNT_SOURCE_DIR) + "/tests/golden";
}

namespace {

// Returns an empty string for equal pictures, which the caller takes as a pass. Both buffers must
// hold width * height * 3 bytes; nothing is checked here.
std::string Difference(int width, int height, const std::vector<std::uint8_t>& want,
                       const std::vector<std::uint8_t>& got) {
    long count = 0;
    std::ostringstream first;
    for (int i = 0; i < width * height; ++i) {
        const std::uint8_t* a = &want[3 * static_cast<std::size_t>(i)];
        const std::uint8_t* b = &got[3 * static_cast<std::size_t>(i)];
        if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
        // The first difference alone is described, the later ones just counted. At width 320, i =
        // 325 is reported as (5, 1).
        if (count++ == 0)
            first << "first at (" << i % width << ", " << i / width << "): expected rgb("
                  << int(a[0]) << ", " << int(a[1]) << ", " << int(a[2]) << "), got rgb("
                  << int(b[0]) << ", " << int(b[1]) << ", " << int(b[2]) << ")";
    }
    if (count == 0) return {};
    std::ostringstream out;
    out << count << " of " << width * height << " pixels differ; " << first.str();
    return out.str();
}

} // namespace

void ExpectMatchesGolden(int width, int height, const std::vector<std::uint8_t>& rgb,
                         const std::string& name) {
    const std::string golden = GoldenFolder() + "/" + name + ".png";
    const std::string actual = GoldenFolder() + "/" + name + ".actual.png";
    // Must come before the comparison, which indexes rgb by width and height alone. It also keeps
    // a picture of the wrong length from being written out.
    if (rgb.size() != static_cast<std::size_t>(width) * height * 3) {
        ADD_FAILURE() << "picture " << name << " has " << rgb.size() << " bytes, not " << width
                      << " x " << height << " x 3";
        return;
    }
    int w = 0, h = 0;
    std::vector<std::uint8_t> want;
    std::string problem;
    if (!ReadPng(golden, w, h, want)) {
        problem = "no readable reference " + golden;
    } else if (w != width || h != height) {
        std::ostringstream out;
        out << "reference is " << w << " x " << h << ", picture is " << width << " x " << height;
        problem = out.str();
    } else {
        problem = Difference(width, height, want, rgb);
    }
    if (problem.empty()) {
        // A match removes the picture an earlier failure left behind. When there is none, the
        // failed removal is ignored.
        std::remove(actual.c_str());
        return;
    }
    // Written before the failure is reported, so the message can say whether the picture is really
    // there to look at.
    const bool written = WritePng(actual, width, height, rgb);
    ADD_FAILURE() << "golden picture " << name << ": " << problem << "\n  actual picture "
                  << (written ? "written to " : "could not be written to ") << actual
                  << "\n  (look at it; if it is right, rename it to " << name << ".png)";
}

void ExpectMatchesGolden(const Surface& frame, const std::string& name, const PixelLayout& layout) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame.width) * frame.height * 3);
    // The identity ramp leaves colours as the frame stores them, so a fade in progress does not
    // change the result.
    const GammaRamp identity = IdentityGammaRamp();
    ConvertFrameToRgb(frame, layout, &identity, rgb.data());
    ExpectMatchesGolden(frame.width, frame.height, rgb, name);
}

} // namespace vunt
