// Our plug-in's limits: progressive JPEGs as cameras and editors save them show exactly, crafted
// files are refused before they cost memory, and every refusal says why.
#include "support/TestFolder.h"
#include "vunt/picture_plugin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// An RGB picture with detail in every pixel (so that a pixel taken from the wrong row or column
// shows) that still compresses like a photo.
Bytes Pattern(int width, int height) {
    Bytes rgb(static_cast<std::size_t>(width) * height * 3);
    std::size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb[i++] = static_cast<std::uint8_t>(x * 255 / width);
            rgb[i++] = static_cast<std::uint8_t>(y * 255 / height);
            rgb[i++] = static_cast<std::uint8_t>((x ^ y) * 7);
        }
    return rgb;
}

// A progressive JPEG as cjpeg -progressive writes it, at 4:2:0 or at full colour resolution.
Bytes ProgressiveJpeg(const Bytes& rgb, int width, int height, bool fullColour) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 92, TRUE);
    if (fullColour) cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb.data() + std::size_t{cinfo.next_scanline} * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes file(data, data + size);
    std::free(data);
    return file;
}

// The whole picture as libjpeg decodes it, RGB.
Bytes DecodeWhole(const Bytes& file) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Bytes rgb(std::size_t{cinfo.output_width} * cinfo.output_height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb.data() + std::size_t{cinfo.output_scanline} * cinfo.output_width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rgb;
}

// The frame of a JPEG whose SOF header is made to claim another size: the header is all the
// limit looks at.
Bytes WithSize(Bytes file, int width, int height) {
    for (std::size_t i = 0; i + 8 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC2 || file[i + 1] == 0xC0)) {
            file[i + 5] = static_cast<std::uint8_t>(height >> 8);
            file[i + 6] = static_cast<std::uint8_t>(height);
            file[i + 7] = static_cast<std::uint8_t>(width >> 8);
            file[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    return file;
}

void PutBe32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The signature and IHDR chunk of an 8-bit RGB PNG.
Bytes PngHeader(std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutBe32(png, 13);
    const std::size_t type = png.size();
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    PutBe32(png, width);
    PutBe32(png, height);
    png.insert(png.end(), {8, 2, 0, 0, 0});
    PutBe32(png, Crc32(png.data() + type, png.size() - type));
    return png;
}

// 80 bytes: a valid 1 x 1 PNG header, then a tEXt chunk that claims 0x7fffffff bytes of text.
Bytes CraftedPng() {
    Bytes png = PngHeader(1, 1);
    PutBe32(png, 0x7FFFFFFFu);
    png.insert(png.end(), {'t', 'E', 'X', 't'});
    png.resize(80, 'A');
    return png;
}

void PutLe(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// 647 bytes: a PackBits RGB TIFF of side x side in one strip of `samples` samples of `bits` bits
// a pixel, with 513 bytes of data. At 200 x 200 and 65281 samples of 8 bits the strip is 2.6 GB,
// which libtiff allocated before it found the data short.
Bytes CraftedTiff(std::uint32_t side, std::uint32_t samples, std::uint32_t bits) {
    Bytes tiff = {'I', 'I', 42, 0};
    PutLe(tiff, 8, 4);
    const struct {
        std::uint16_t tag, type;
        std::uint32_t value;
    } entries[] = {{256, 4, side}, {257, 4, side},    {258, 3, bits}, {259, 3, 32773}, {262, 3, 2},
                   {273, 4, 134},  {277, 3, samples}, {278, 4, side}, {279, 4, 513},   {284, 3, 1}};
    PutLe(tiff, sizeof entries / sizeof entries[0], 2);
    for (const auto& e : entries) {
        PutLe(tiff, e.tag, 2);
        PutLe(tiff, e.type, 2);
        PutLe(tiff, 1, 4);
        PutLe(tiff, e.value, 4);
    }
    PutLe(tiff, 0, 4);
    tiff.resize(647, 0x80);
    return tiff;
}

// Our plug-in loaded into this process, so that a refusal's reason can be asked for.
class BoundsTest : public testing::Test {
  protected:
    void SetUp() override {
        const fs::path plugin = fs::path(VUNT_BINARY_DIR) / "vunt-pictures.spi";
        library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        getPicture =
            reinterpret_cast<VuntGetPictureFunction>(dlsym(library, VUNT_GET_PICTURE_NAME));
        refusal =
            reinterpret_cast<VuntPictureRefusalFunction>(dlsym(library, VUNT_PICTURE_REFUSAL_NAME));
        ASSERT_NE(getPicture, nullptr);
        ASSERT_NE(refusal, nullptr);
        folder = FreshTestFolder("bounds");
    }
    void TearDown() override {
        if (library != nullptr) dlclose(library);
        if (!folder.empty()) fs::remove_all(folder);
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const fs::path path = folder / name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        EXPECT_NE(out, nullptr);
        if (out == nullptr) return path.string();
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
        std::fclose(out);
        return path.string();
    }
    struct Decoded {
        int result = -1;
        std::string why;
        int width = 0, height = 0;
        Bytes bgr; // top-down rows, padded to 4 bytes
    };
    Decoded Decode(const std::string& path) {
        Decoded d;
        void *info = nullptr, *bits = nullptr;
        d.result = getPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0);
        d.why = refusal();
        if (d.result == VUNT_PICTURE_OK) {
            const auto* header = static_cast<const VuntBitmapInfoHeader*>(info);
            d.width = header->biWidth;
            d.height = -header->biHeight;
            const auto* p = static_cast<const std::uint8_t*>(bits);
            d.bgr.assign(p, p + header->biSizeImage);
        }
        std::free(info);
        std::free(bits);
        return d;
    }

    void* library = nullptr;
    VuntGetPictureFunction getPicture = nullptr;
    VuntPictureRefusalFunction refusal = nullptr;
    fs::path folder;
};

TEST_F(BoundsTest, ProgressiveJpegOf24MegapixelsShowsTheWholeDecodeStretched) {
    // 6000 x 4000 at 4:2:0: 72 MB of coefficients, over the old 48 MiB limit. Every pixel the
    // plug-in keeps is the whole decode's pixel at column k * 6000 / 6000, row l * 4000 / 240.
    const int w = 6000, h = 4000;
    const Bytes file = ProgressiveJpeg(Pattern(w, h), w, h, false);
    const Bytes whole = DecodeWhole(file);
    const Decoded d = Decode(Write("24mp.jpg", file));
    ASSERT_EQ(d.result, VUNT_PICTURE_OK) << d.why;
    EXPECT_EQ(d.why, "");
    ASSERT_EQ(d.width, w);
    ASSERT_EQ(d.height, 240);
    const std::size_t stride = (std::size_t{3} * w + 3) & ~std::size_t{3};
    int differing = 0;
    for (int row = 0; row < d.height; ++row)
        for (int column = 0; column < d.width; ++column) {
            const std::uint8_t* ours = &d.bgr[row * stride + 3 * std::size_t(column)];
            const std::uint8_t* truth =
                &whole[(std::size_t(row) * h / 240 * w + std::size_t(column)) * 3];
            differing += ours[0] != truth[2] || ours[1] != truth[1] || ours[2] != truth[0];
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(BoundsTest, ProgressiveJpegOverItsLimitIsRefusedWithItsSize) {
    // A small progressive file whose header claims the size: the limit is checked before any
    // coefficient is allocated. 52 MP at 4:2:0, 26 MP at full colour resolution.
    const Bytes subsampled = ProgressiveJpeg(Pattern(64, 64), 64, 64, false);
    const Bytes full = ProgressiveJpeg(Pattern(64, 64), 64, 64, true);
    const struct {
        const char* name;
        Bytes file;
        const char* why;
    } cases[] = {
        {"80mp.jpg", WithSize(subsampled, 10000, 8000),
         "progressive JPEG of 80 MP: over the 52 MP limit"},
        {"30mp-444.jpg", WithSize(full, 6000, 5000),
         "progressive JPEG of 30 MP at full colour resolution: over the 26 MP limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(Write(c.name, c.file));
        EXPECT_EQ(d.result, VUNT_PICTURE_NO_MEMORY);
        EXPECT_EQ(d.why, c.why);
    }
}

TEST_F(BoundsTest, CraftedFilesAreRefusedBeforeTheyCostMemory) {
    const Bytes png = CraftedPng(), tiff = CraftedTiff(200, 65281, 8);
    // A PNM header whose sides are 13 digits: their product overflowed the size check.
    const std::string pnm = "P5\n9999999999999 9999999999999\n255\n";
    ASSERT_EQ(png.size(), 80u);
    ASSERT_EQ(tiff.size(), 647u);
    const struct {
        const char* name;
        Bytes file;
        int result;
        const char* why;
    } cases[] = {
        {"text.png", png, VUNT_PICTURE_NO_MEMORY,
         "PNG text chunk of 2047 MiB: over the 8 MiB limit"},
        {"samples.tif", tiff, VUNT_PICTURE_NO_MEMORY,
         "TIFF of 65281 samples a pixel: not a picture this reader takes"},
        // 8 samples of 16 bits: 61 MiB a strip, though its RGBA band is only 15 MiB.
        {"deep.tif", CraftedTiff(2000, 8, 16), VUNT_PICTURE_NO_MEMORY,
         "TIFF strip of 61 MiB: over the 24 MiB limit"},
        {"wide.png", PngHeader(2000000, 1), VUNT_PICTURE_NO_MEMORY,
         "PNG of 2000000 x 1: over the 1000000 pixels a side limit"},
        {"sides.pgm", Bytes(pnm.begin(), pnm.end()), VUNT_PICTURE_NO_MEMORY,
         "picture of 9999999999999 x 9999999999999 read whole: over the 8.4 MP limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(Write(c.name, c.file));
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(d.why, c.why);
    }
}

TEST_F(BoundsTest, EveryRefusalSaysWhyAndASuccessClearsIt) {
    // Broken or cut files of each reader: each refusal carries a reason, and the next picture
    // that shows leaves none.
    const Bytes jpeg = ProgressiveJpeg(Pattern(64, 48), 64, 48, false);
    const Bytes cutJpeg(jpeg.begin(), jpeg.begin() + 40);
    const Bytes png = CraftedPng();
    const Bytes cutPng(png.begin(), png.begin() + 20);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"cut.jpg", cutJpeg},
        {"cut.png", cutPng},
        {"cut.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0}},
        {"cut.tif", {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0}},
        {"cut.webp", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' '}},
        {"header.bmp", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                        0,   0,   0, 1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0}},
        {"unknown.xyz", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
    };
    const std::string good = Write("good.jpg", jpeg);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(Write(c.name, c.file));
        EXPECT_NE(d.result, VUNT_PICTURE_OK);
        EXPECT_NE(d.why, "");
        const Decoded shown = Decode(good);
        EXPECT_EQ(shown.result, VUNT_PICTURE_OK);
        EXPECT_EQ(shown.why, "");
    }
}

} // namespace
} // namespace vunt
