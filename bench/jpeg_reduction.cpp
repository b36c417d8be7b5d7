// How far a JPEG decoded at 1/2, 1/4 or 1/8 of its size strays from the nearest-pixel picture of
// the whole decode, on the 320 x 240 frame the saver shows, for the photos named.
//
//   jpeg_reduction PHOTO.jpg...
//
// For each reduction: the frame taking, for each pixel, the reduced pixel whose block holds the
// nearest source pixel ("block"), and the frame the reduced picture stretched by itself gives
// ("stretched"); mean and largest difference per channel, in 8-bit levels.
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool Decode(const char* path, unsigned denom, Picture& out) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = denom;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &out.rgb[static_cast<std::size_t>(cinfo.output_scanline) * out.width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return true;
}

const unsigned char* At(const Picture& p, long x, long y) {
    return &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
}

struct Difference {
    double total = 0;
    int largest = 0;
    void Add(const unsigned char* a, const unsigned char* b) {
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(a[c] - b[c]);
            total += d;
            largest = d > largest ? d : largest;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    std::printf("%-28s %-9s %5s %16s %16s\n", "photo", "size", "scale", "block mean/max",
                "stretched mean/max");
    for (int i = 1; i < argc; ++i) {
        Picture whole;
        if (!Decode(argv[i], 1, whole)) continue;
        for (unsigned denom : {2u, 4u, 8u}) {
            Picture reduced;
            Decode(argv[i], denom, reduced);
            Difference block, stretched;
            for (long y = 0; y < 240; ++y) {
                for (long x = 0; x < 320; ++x) {
                    const long sx = x * whole.width / 320, sy = y * whole.height / 240;
                    const unsigned char* truth = At(whole, sx, sy);
                    block.Add(truth, At(reduced, sx / denom, sy / denom));
                    stretched.Add(truth,
                                  At(reduced, x * reduced.width / 320, y * reduced.height / 240));
                }
            }
            const double n = 320.0 * 240 * 3;
            const char* name = argv[i];
            for (const char* p = argv[i]; *p; ++p)
                if (*p == '/') name = p + 1;
            std::printf("%-28s %4dx%-4d  1/%u %9.2f / %-3d %9.2f / %-3d\n", name, whole.width,
                        whole.height, denom, block.total / n, block.largest, stretched.total / n,
                        stretched.largest);
        }
    }
    return 0;
}
