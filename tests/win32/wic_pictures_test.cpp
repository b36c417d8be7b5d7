// The saver's WIC picture plug-in of both widths, called through the plug-in helpers under Wine:
// each format Wine's codecs decode comes back with the expected pixels, upright by its EXIF
// orientation, as a 24-bit DIB when opaque and a 32-bit V5 DIB with straight alpha when not, and
// scaled down when large; what no codec decodes is refused.
//
// Run from a folder that holds this program, both helpers, pictures32.spi and pictures64.spi,
// the pictures of tests/win32/make_pictures.py, photo.jpg / photo.bmp / large.jpg made by
// make-test-photo and PHOTO.BMP, a copy of photo.bmp. Prints each failed check and ends with exit
// code 1 when there was one.
#include "PluginTestFiles.h"
#include "TestCheck.h"
#include "backends/win32/PluginHost.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <windows.h>

namespace vunt {
namespace {

// A picture top row first as R, G, B, A (A is 255 throughout a 24-bit one).
struct Picture {
    int width = 0, height = 0, bitCount = 24;
    std::vector<unsigned char> rgba;
    unsigned char* At(int x, int y) { return &rgba[(std::size_t(y) * width + x) * 4]; }
    const unsigned char* At(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

Picture Blank(int width, int height, int bitCount) {
    Picture p;
    p.width = width, p.height = height, p.bitCount = bitCount;
    p.rgba.assign(std::size_t(width) * height * 4, 0);
    return p;
}

// The DIB a plug-in hands back: 24-bit BI_RGB in a 40-byte header, or 32-bit straight alpha in a
// V5 header (BI_BITFIELDS, masks R 0x00FF0000, G 0x0000FF00, B 0x000000FF, A 0xFF000000).
bool DibOf(const std::vector<unsigned char>& info, const std::vector<unsigned char>& bits,
           Picture& out) {
    if (info.size() < 40) return false;
    const unsigned char* h = info.data();
    const int width = static_cast<std::int32_t>(Le32(h + 4));
    const int height = static_cast<std::int32_t>(Le32(h + 8));
    const int bpp = h[14] | (h[15] << 8);
    const bool rgb = Le32(h) == 40 && bpp == 24 && Le32(h + 16) == 0;
    const bool alpha = Le32(h) == 124 && info.size() >= 124 && bpp == 32 && Le32(h + 16) == 3 &&
                       Le32(h + 40) == 0x00FF0000 && Le32(h + 44) == 0x0000FF00 &&
                       Le32(h + 48) == 0x000000FF && Le32(h + 52) == 0xFF000000;
    if ((!rgb && !alpha) || width <= 0 || height == 0) return false;
    out = Blank(width, height < 0 ? -height : height, bpp);
    const int bytes = bpp / 8;
    const std::size_t stride = (std::size_t(width) * bytes + 3) & ~std::size_t{3};
    if (bits.size() < stride * out.height) return false;
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = &bits[stride * (height < 0 ? y : out.height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            const unsigned char* s = row + x * bytes;
            unsigned char* p = out.At(x, y);
            p[0] = s[2], p[1] = s[1], p[2] = s[0], p[3] = bytes == 4 ? s[3] : 255;
        }
    }
    return true;
}

// The 24-bit bottom-up BMP make-test-photo writes.
bool BmpOf(const std::string& path, Picture& out) {
    const std::vector<unsigned char> file = ReadAll(path);
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || Le32(&file[10]) > file.size()) {
        return false;
    }
    return DibOf({file.begin() + 14, file.begin() + 54},
                 {file.begin() + Le32(&file[10]), file.end()}, out);
}

// The pattern of make_pictures.py: red 36x, green 60y, blue 200 - 20x; with clearCorner (0, 0)
// transparent, with fade alpha 255 - 36x.
Picture Pattern(bool clearCorner, bool fade) {
    Picture p = Blank(7, 5, clearCorner || fade ? 32 : 24);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            unsigned char* q = p.At(x, y);
            q[0] = 36 * x, q[1] = 60 * y, q[2] = 200 - 20 * x;
            q[3] = clearCorner && x == 0 && y == 0 ? 0 : fade ? 255 - 36 * x : 255;
        }
    }
    return p;
}

Picture Clockwise(const Picture& p) {
    Picture out = Blank(p.height, p.width, p.bitCount);
    for (int v = 0; v < out.height; ++v) {
        for (int u = 0; u < out.width; ++u) std::memcpy(out.At(u, v), p.At(v, p.height - 1 - u), 4);
    }
    return out;
}

Picture Mirrored(const Picture& p) {
    Picture out = Blank(p.width, p.height, p.bitCount);
    for (int v = 0; v < out.height; ++v) {
        for (int u = 0; u < out.width; ++u) std::memcpy(out.At(u, v), p.At(p.width - 1 - u, v), 4);
    }
    return out;
}

// The upright picture of a stored one, as EXIF describes its orientations: 2 mirrored, 3 turned
// half round, 4 upside down mirrored, 5 mirrored along the main diagonal, 6 turned a quarter
// clockwise for showing, 7 mirrored along the other diagonal, 8 turned a quarter anticlockwise.
Picture Turned(const Picture& stored, int orientation) {
    switch (orientation) {
    case 2:
        return Mirrored(stored);
    case 3:
        return Clockwise(Clockwise(stored));
    case 4:
        return Mirrored(Clockwise(Clockwise(stored)));
    case 5:
        return Mirrored(Clockwise(stored));
    case 6:
        return Clockwise(stored);
    case 7:
        return Mirrored(Clockwise(Clockwise(Clockwise(stored))));
    case 8:
        return Clockwise(Clockwise(Clockwise(stored)));
    default:
        return stored;
    }
}

// Pixels that differ (alpha, and the colour where the wanted pixel is not fully clear); -1 for
// another size. Prints the first few.
int Differences(const Picture& got, const Picture& want, const std::string& what) {
    if (got.width != want.width || got.height != want.height) return -1;
    int wrong = 0;
    for (int y = 0; y < want.height; ++y) {
        for (int x = 0; x < want.width; ++x) {
            const unsigned char *g = got.At(x, y), *w = want.At(x, y);
            if (g[3] == w[3] && (w[3] == 0 || std::memcmp(g, w, 3) == 0)) continue;
            if (++wrong <= 3) {
                std::printf("  %s (%d, %d): %d %d %d %d, want %d %d %d %d\n", what.c_str(), x, y,
                            g[0], g[1], g[2], g[3], w[0], w[1], w[2], w[3]);
            }
        }
    }
    return wrong;
}

// The mean difference of the colour channels of two pictures of one size (JPEG is lossy).
double MeanDifference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.empty()) return 255;
    double total = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 != 3) total += std::abs(a.rgba[i] - b.rgba[i]);
    }
    return total / (double(a.rgba.size()) * 3 / 4);
}

PluginReply Run(PluginRequest request, const std::string& plugin, const std::string& file) {
    return RunPluginCall(request, InFolder(plugin), InFolder(file), 5000);
}

// Asks the plug-in about the file, decodes it and reads the DIB; false (after failed checks)
// when it did not come back as a DIB.
bool Decode(const std::string& plugin, const std::string& file, Picture& out) {
    const PluginReply asked = Run(PluginRequest::IsSupported, plugin, file);
    CHECK(asked.outcome == PluginOutcome::Answered && asked.result == 1, "%s %s accepted: %s %d",
          plugin.c_str(), file.c_str(), Name(asked.outcome), asked.result);
    const PluginReply reply = Run(PluginRequest::GetPicture, plugin, file);
    const bool dib = reply.outcome == PluginOutcome::Answered && reply.result == 0 &&
                     DibOf(reply.info, reply.bits, out);
    CHECK(dib, "%s %s decoded: %s %d, a header of %zu bytes", plugin.c_str(), file.c_str(),
          Name(reply.outcome), reply.result, reply.info.size());
    return dib;
}

// Decodes the file and compares it exactly with want, its size and bits a pixel too.
void DecodesTo(const std::string& plugin, const std::string& file, const Picture& want) {
    Picture got;
    if (!Decode(plugin, file, got)) return;
    const int wrong = Differences(got, want, file);
    std::printf("%s %s: %d x %d, %d-bit, %d pixels differ\n", plugin.c_str(), file.c_str(),
                got.width, got.height, got.bitCount, wrong);
    CHECK(got.bitCount == want.bitCount, "%s %s: %d-bit, want %d-bit", plugin.c_str(), file.c_str(),
          got.bitCount, want.bitCount);
    CHECK(wrong == 0, "%s %s: %d x %d, want %d x %d; %d pixels differ", plugin.c_str(),
          file.c_str(), got.width, got.height, want.width, want.height, wrong);
}

// A picture name the ANSI code page cannot spell (UTF-8, as the saver's paths are): the plug-in
// gets its short name.
constexpr const char* kUnicodeName = "\xE5\x86\x99\xE7\x9C\x9F \xC3\xBC.png";

// Every format Wine's codecs decode, transparency handed back as straight alpha and opaque
// pictures as 24-bit DIBs.
void FormatsDecode(const std::string& plugin) {
    const struct {
        const char* file;
        bool clearCorner, fade;
    } cases[] = {
        {"pattern.png", true, false},  {"pattern.gif", true, false},  {"pattern.ico", true, false},
        {"pattern.tif", false, false}, {"pattern.tga", false, false}, {"fade.png", false, true},
        {kUnicodeName, true, false},
    };
    for (const auto& c : cases) DecodesTo(plugin, c.file, Pattern(c.clearCorner, c.fade));
    // A BMP whose name does not end in lower-case "bmp" reaches the plug-ins, which take it by
    // its content.
    Picture bmp;
    CHECK(BmpOf(InFolder("photo.bmp"), bmp), "photo.bmp unreadable");
    DecodesTo(plugin, "PHOTO.BMP", bmp);
}

// A photo decodes close to the BMP it was made beside.
void PhotoDecodes(const std::string& plugin) {
    Picture got, want;
    if (!Decode(plugin, "photo.jpg", got) || !BmpOf(InFolder("photo.bmp"), want)) return;
    const double mean = MeanDifference(got, want);
    std::printf("%s photo.jpg: %d x %d, mean difference from the BMP %.2f\n", plugin.c_str(),
                got.width, got.height, mean);
    CHECK(got.bitCount == 24 && mean < 4.0, "%s photo.jpg: %d-bit, mean difference %.2f",
          plugin.c_str(), got.bitCount, mean);
}

// Every EXIF orientation turns the picture upright: the TIFF tag and PNG's eXIf exactly, JPEG's
// APP1 on a photo close to its BMP turned the same way.
void OrientationsTurnUpright(const std::string& plugin) {
    Picture photo;
    CHECK(BmpOf(InFolder("photo.bmp"), photo), "photo.bmp unreadable");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string n = std::to_string(orientation);
        DecodesTo(plugin, "turn" + n + ".tif", Turned(Pattern(false, false), orientation));
        Picture got;
        if (!Decode(plugin, "turn" + n + ".jpg", got)) continue;
        const Picture want = Turned(photo, orientation);
        // The photo tells the orientations apart: the nearest one of its size is far from it.
        const int other = orientation % 4 == 0 ? orientation - 3 : orientation + 1;
        const double mean = MeanDifference(got, want);
        const double apart = MeanDifference(want, Turned(photo, other));
        std::printf("%s turn%d.jpg: %d x %d, mean difference %.2f (orientation %d: %.2f)\n",
                    plugin.c_str(), orientation, got.width, got.height, mean, other, apart);
        CHECK(mean < 4.0 && apart > 16.0, "%s turn%d.jpg: %d x %d, mean difference %.2f",
              plugin.c_str(), orientation, got.width, got.height, mean);
    }
    DecodesTo(plugin, "turn7.png", Turned(Pattern(true, false), 7));
}

// Large pictures come back reduced to a whole fraction that keeps 1016 x 240, upright.
void LargePicturesDecodeScaled(const std::string& plugin) {
    const unsigned char quarters[4][3] = {
        {250, 10, 10}, {10, 250, 10}, {10, 10, 250}, {250, 250, 10}};
    const int spots[4][2] = {{200, 60}, {800, 60}, {200, 180}, {800, 180}};
    // big.png is stored as it stands; tall.png is 960 x 4064 with the quarters turned a quarter
    // anticlockwise and orientation 6.
    const struct {
        const char* file;
        int quarter[4];
    } cases[] = {{"big.png", {0, 1, 2, 3}}, {"tall.png", {2, 0, 3, 1}}};
    for (const auto& c : cases) {
        Picture pic;
        if (!Decode(plugin, c.file, pic)) continue;
        CHECK(pic.width == 1016 && pic.height == 240 && pic.bitCount == 24,
              "%s %s: %d x %d, %d-bit", plugin.c_str(), c.file, pic.width, pic.height,
              pic.bitCount);
        if (pic.width != 1016 || pic.height != 240) continue;
        for (int q = 0; q < 4; ++q) {
            const unsigned char* got = pic.At(spots[q][0], spots[q][1]);
            const unsigned char* want = quarters[c.quarter[q]];
            CHECK(std::memcmp(got, want, 3) == 0, "%s %s quarter %d: %d %d %d, want %d %d %d",
                  plugin.c_str(), c.file, q, got[0], got[1], got[2], want[0], want[1], want[2]);
        }
    }
    Picture photo;
    if (Decode(plugin, "large.jpg", photo)) {
        CHECK(photo.width == 1016 && photo.height == 240, "%s large.jpg (4064 x 960): %d x %d",
              plugin.c_str(), photo.width, photo.height);
    }
}

// What no codec here decodes is not accepted, and a broken or foreign file is not decoded.
void OtherFilesAreRefused(const std::string& plugin) {
    for (const char* file : {"pattern.ppm", "pic.tst"}) {
        const PluginReply reply = Run(PluginRequest::IsSupported, plugin, file);
        CHECK(reply.outcome == PluginOutcome::Answered && reply.result == 0, "%s %s: %s %d",
              plugin.c_str(), file, Name(reply.outcome), reply.result);
    }
    for (const char* file : {"broken.png", "pic.tst", "pattern.ppm"}) {
        const PluginReply reply = Run(PluginRequest::GetPicture, plugin, file);
        CHECK(reply.outcome == PluginOutcome::Answered && reply.result != 0 && reply.info.empty() &&
                  reply.bits.empty(),
              "%s %s: %s %d", plugin.c_str(), file, Name(reply.outcome), reply.result);
    }
}

std::wstring Wide(const std::string& utf8) {
    std::wstring out(utf8.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), int(out.size()));
    out.resize(n > 0 ? n - 1 : 0);
    return out;
}

} // namespace
} // namespace vunt

int main() {
    using namespace vunt;
    Folder = ExecutableFolder();
    SetPluginHelperFolder(Folder);
    std::ofstream(InFolder("pic.tst"), std::ios::binary) << "a text no plug-in knows";
    CopyFileW(Wide(InFolder("pattern.png")).c_str(), Wide(InFolder(kUnicodeName)).c_str(), FALSE);
    for (const char* plugin : {"pictures32.spi", "pictures64.spi"}) {
        FormatsDecode(plugin);
        PhotoDecodes(plugin);
        OrientationsTurnUpright(plugin);
        LargePicturesDecodeScaled(plugin);
        OtherFilesAreRefused(plugin);
    }
    return vunttest::Tally();
}
