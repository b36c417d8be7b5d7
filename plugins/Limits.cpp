// Reasons for pictures outside the sizes the readers take, in the words the user reads.
#include "Limits.h"

#include "Refusal.h"

#include "vunt/picture_plugin.h"

namespace vuntpic {

// Words sizes for refusals and guards the start of a picture: StartPicture checks both sides
// before passing them on, so a picture starts only with sides from 1 to kMaxSourceSide.
std::string Mebibytes(std::uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

std::string Megapixels(std::uint64_t pixels) {
    // From 9950000 up, tenths would round to "10.0", so whole megapixels take over; 9949999 still
    // gives "9.9 MP".
    if (pixels >= 9950000) return std::to_string((pixels + 500000) / 1000000) + " MP";
    const std::uint64_t tenths = (pixels + 50000) / 100000;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MP";
}

int StartPicture(SampledPicture& picture, const char* format, std::int64_t width,
                 std::int64_t height, int code, int orientation) {
    const std::string size =
        std::string(format) + " of " + std::to_string(width) + " x " + std::to_string(height);
    if (width < 1 || height < 1) return Refuse(code, size + ": no pixels");
    if (width > kMaxSourceSide || height > kMaxSourceSide)
        return Refuse(code, size + ": over the " + std::to_string(kMaxSourceSide) +
                                " pixels a side limit");
    // A failed start is reported as a lack of memory, whatever code the caller chose for bad
    // sizes.
    if (!picture.Start(width, height, orientation))
        return Refuse(VUNT_PICTURE_NO_MEMORY, size + ": no memory for the pixels kept");
    return VUNT_PICTURE_OK;
}

} // namespace vuntpic
