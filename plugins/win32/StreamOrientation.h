// The EXIF orientation (1 to 8) of a JPEG, PNG, TIFF or WebP file read through a COM stream.
#pragma once

#include <objidl.h>

namespace vuntwic {

// The orientation the picture in stream carries (Orientation.h's numbering), 1 when it carries
// none or is of another format; reads at most a few metadata blocks and leaves the stream at its
// start.
int OrientationOfStream(IStream* stream);

} // namespace vuntwic
