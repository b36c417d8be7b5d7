// GIF (placeholder until the streaming reader lands).
#include "Readers.h"
#include "vunt/picture_plugin.h"
namespace vuntpic {
int ReadGif(std::FILE*, SampledPicture&) {
    return VUNT_PICTURE_UNKNOWN_FORMAT;
}
int ReadTiff(const char*, SampledPicture&) {
    return VUNT_PICTURE_UNKNOWN_FORMAT;
}
int ReadWebp(std::FILE*, SampledPicture&) {
    return VUNT_PICTURE_UNKNOWN_FORMAT;
}
} // namespace vuntpic
