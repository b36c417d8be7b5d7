// Writes a photo-like picture of any size for tests and benchmarks: JPEG, BMP, PNG, GIF and TIFF
// a row at a time (memory stays that of a few rows), WebP, HEIC and AVIF whole.
//
//   make-test-photo OUT.jpg|.bmp|.png|.gif|.tif|.webp|.heic|.avif WIDTH HEIGHT [SEED [OPTION]]
//
// The picture: colour gradients across the frame, a soft sine texture and fine noise, so that it
// compresses and decodes like a photograph. The same arguments always give the same picture.
// OPTION: for JPEG the quality (90 by default), "progressive" (4:2:0, as cjpeg writes it),
// "progressive444" (full colour resolution, as ImageMagick writes it) or "cmyk" (Adobe's inks);
// "interlaced" for PNG and GIF; "tiled" or "onestrip" for TIFF (rows of 16 a strip by default);
// "lossless" for WebP; for HEIC and AVIF any of "alpha" (a gradient of opacity), "deep" (10 bits
// a sample) and "rotate" (stored on its side, turned upright by an irot transform), joined by +.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>
#include <string>
#include <tiffio.h>
#include <vector>
#include <webp/encode.h>

namespace {

// The colours of a picture: three phases drawn from the seed, so that seeds differ at a glance.
struct Palette {
    // Angles in radians that shift the three colour waves; Photo::Row adds them to the row's part
    // of each wave.
    double red, green, blue;
};

// A linear congruential step, wrapping modulo 2^32. It returns 15 of the upper bits, 0 to 32767,
// and leaves the new state in seed for the next call. From seed 1 the state becomes 2745024 and
// the result is 41.
std::uint32_t Next(std::uint32_t& seed) {
    seed = seed * 214013u + 2531011u;
    return (seed >> 16) & 0x7FFF;
}

Palette PaletteOf(std::uint32_t seed) {
    std::uint32_t s = seed;
    // 32767 / 5215.0 is about 6.283, so each phase spans one full turn. The braces evaluate their
    // elements from left to right, which fixes which draw goes to red, green and blue; as function
    // arguments the order would be open.
    return {Next(s) / 5215.0, Next(s) / 5215.0, Next(s) / 5215.0};
}

// Noise of a pixel, -8 to 8, the same whichever order the rows are made in.
int NoiseAt(int x, int y, std::uint32_t seed) {
    // A hash of position and seed, with no state between calls. The factors are unsigned, so the
    // products wrap instead of overflowing, and ^ binds more loosely than *, so the three products
    // are mixed.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                      static_cast<std::uint32_t>(y) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The remainder is 0 to 16, so a hash of 0 gives -8 and one of 16 gives 8.
    return static_cast<int>(h % 17) - 8;
}

// The picture's terms split into what depends on the column and what on the row, so that a row
// costs a few multiplications a pixel.
struct Photo {
    // The members are initialised in the order they are declared, so columns exists, empty, when
    // the body fills it with one entry a column. The sines and cosines stored here are those of
    // the angles' column parts, which Row joins with the row's.
    Photo(int w, int h, std::uint32_t s) : width(w), height(h), seed(s), palette(PaletteOf(s)) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            columns.push_back({std::sin(3 * u), std::cos(3 * u), std::sin(2 * u), std::cos(2 * u),
                               std::sin(-u), std::cos(-u), std::sin(x * 0.013),
                               std::cos(x * 0.013)});
        }
    }
    int width, height;
    std::uint32_t seed;
    Palette palette;
    struct Column {
        double sin3u, cos3u, sin2u, cos2u, sinU, cosU, sinT, cosT;
    };
    std::vector<Column> columns;

    // Row y as R, G, B bytes.
    void Row(int y, std::uint8_t* row) const {
        const double v = static_cast<double>(y) / height;
        // The row's part of the three wave angles; u and v run from 0 to just under 1 across and
        // down the frame, so the gradients keep their shape at any size. The texture below uses
        // pixel positions instead and keeps its scale.
        const double a = 2 * v + palette.red, b = -3 * v + palette.green, c = 4 * v + palette.blue;
        const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
        const double sc = std::sin(c), cc = std::cos(c);
        const double sy = std::sin(y * 0.007), cy = std::cos(y * 0.007), fade = std::cos(y * 0.011);
        for (int x = 0; x < width; ++x) {
            const Column& k = columns[static_cast<std::size_t>(x)];
            // This and the sums below use sin(p + q) = sin p cos q + cos p sin q. The texture is
            // 24 * sin(0.013x + 0.007y) * cos(0.011y), and red is 128 + 100 * sin(3u + 2v + phase)
            // plus that texture, with no sine computed per pixel.
            const double texture = 24 * (k.sinT * cy + k.cosT * sy) * fade;
            const int noise = NoiseAt(x, y, seed);
            const double rgb[3] = {128 + 100 * (k.sin3u * ca + k.cos3u * sa) + texture,
                                   128 + 100 * (k.sin2u * cb + k.cos2u * sb) - texture,
                                   128 + 100 * (k.sinU * cc + k.cosU * sc)};
            // Red and green can reach 128 + 100 + 24 + 8 = 260 or fall to -4, so they are clamped;
            // a plain cast to a byte would wrap 260 to 4 and leave dark specks in bright areas.
            for (int i = 0; i < 3; ++i)
                row[3 * x + i] =
                    static_cast<std::uint8_t>(std::clamp(static_cast<int>(rgb[i]) + noise, 0, 255));
        }
    }
};

// Lowest byte first, as BMP wants it whatever the machine's own byte order: 54 is written as 54,
// 0, 0, 0.
void Put32(std::FILE* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), out);
}

void Put16(std::FILE* out, std::uint32_t v) {
    std::fputc(static_cast<int>(v & 0xFF), out);
    std::fputc(static_cast<int>((v >> 8) & 0xFF), out);
}

// A 24-bit BMP: the rows are made top first and stored bottom-up, each at its own offset.
int WriteBmp(std::FILE* out, const Photo& photo) {
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of colour and a
    // stride of 16. 64-bit arithmetic keeps the size exact for the check below.
    const std::uint64_t stride =
        (static_cast<std::uint64_t>(photo.width) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t size = 54 + stride * static_cast<std::uint64_t>(photo.height);
    // The header's size field has 32 bits, so a larger picture is refused before anything is
    // written.
    if (size > 0xFFFFFFFFu) return 2;
    std::fputs("BM", out);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, 0);
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header that
    // follows.
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(photo.width));
    // A positive height marks the rows as stored bottom-up, which is why the loop below runs from
    // the last row to the first.
    Put32(out, static_cast<std::uint32_t>(photo.height));
    Put16(out, 1);
    Put16(out, 24);
    // The rest of the info header: no compression, then image size, two resolutions and two colour
    // counts, which may all be 0 for an uncompressed 24-bit picture.
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(photo.width) * 3);
    // Zeroed once; the loop overwrites only the colour bytes, so the padding at the end of each
    // row stays 0.
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(stride), 0);
    for (int y = photo.height - 1; y >= 0; --y) {
        photo.Row(y, row.data());
        for (std::size_t x = 0; x < static_cast<std::size_t>(photo.width); ++x)
            for (std::size_t k = 0; k < 3; ++k) stored[3 * x + k] = row[3 * x + 2 - k];
        std::fwrite(stored.data(), 1, stored.size(), out);
    }
    return 0;
}

int WriteJpeg(std::FILE* out, const Photo& photo, const std::string& option) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // libjpeg's standard handler prints a fatal error and ends the program, so this function needs
    // no error path of its own.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(photo.width);
    cinfo.image_height = static_cast<JDIMENSION>(photo.height);
    // CMYK as Adobe stores it, 255 meaning no ink: C, M, Y the red, green and blue, K none.
    const bool cmyk = option == "cmyk";
    cinfo.input_components = cmyk ? 4 : 3;
    cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // Picks the file's colour space from in_color_space, which must be set by now, and resets the
    // other parameters. Quality, sampling and progression therefore have to come after it.
    jpeg_set_defaults(&cinfo);
    const bool progressive = option == "progressive" || option == "progressive444";
    // A word such as "progressive" or "cmyk" reads as 0 and so gets 90; a number such as "75" is
    // used as it is.
    jpeg_set_quality(&cinfo, std::atoi(option.c_str()) > 0 ? std::atoi(option.c_str()) : 90, TRUE);
    // The defaults give the first component, luminance, twice the sampling of the two colour ones.
    // Setting it to 1 x 1 makes all three equal, so the colours keep full resolution.
    if (option == "progressive444")
        cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(photo.width) * 3);
    // Filled with 255 so that the fourth byte of each pixel, which the copy below leaves alone,
    // stays "no black ink".
    std::vector<JSAMPLE> inks(static_cast<std::size_t>(photo.width) * 4, 255);
    while (cinfo.next_scanline < cinfo.image_height) {
        photo.Row(static_cast<int>(cinfo.next_scanline), row.data());
        for (std::size_t x = 0; cmyk && x < static_cast<std::size_t>(photo.width); ++x)
            std::memcpy(&inks[4 * x], &row[3 * x], 3);
        JSAMPROW rows[1] = {cmyk ? inks.data() : row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 0;
}

// An 8-bit RGB PNG, fast to compress; an interlaced one is written pass by pass, each pass
// making every row again.
int WritePng(std::FILE* out, const Photo& photo, bool interlaced) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng's default error handler jumps back to this point with a value other than 0, so any
    // failure in the calls below ends here with result 1.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 1;
    }
    png_init_io(png, out);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(photo.width),
                 static_cast<png_uint_32>(photo.height), 8, PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Seven passes for Adam7. libpng takes the pixels of the current pass out of each full row, so
    // every pass must be given all the rows at full width.
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(photo.width) * 3);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < photo.height; ++y) {
            photo.Row(y, row.data());
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return 0;
}

// GIF: a 6 x 7 x 6 colour cube, LZW codes packed into blocks of 255 bytes as they are made.
class GifWriter {
  public:
    // The table has a slot for each pair of a code and a next colour index: 4096 * 256 entries. A
    // slot holds the code of the string so extended, or -1 when there is none yet.
    explicit GifWriter(std::FILE* out) : out_(out), table_(4096 * 256, -1) {}
    // The stream opens with a clear code. Call this once before the first Add, and Finish once
    // after the last.
    void Start() {
        Reset();
        Emit(kClear);
    }
    // Grows the current string while the table knows it. When it does not, the string's code goes
    // out, the longer string gets the next free code and a new string starts with index. An Add
    // therefore often writes nothing, and the pending string stays in prefix_.
    void Add(std::uint8_t index) {
        if (prefix_ < 0) {
            prefix_ = index;
            return;
        }
        const std::size_t slot = static_cast<std::size_t>(prefix_) * 256 + index;
        if (table_[slot] >= 0) {
            prefix_ = table_[slot];
            return;
        }
        Emit(prefix_);
        if (next_ < 4096) {
            table_[slot] = static_cast<std::int16_t>(next_++);
            // A decoder makes each table entry one code later than this writer, so codes widen
            // only when next_ goes past the power of two. After code 512 is given out next_ is
            // 513, and the following code is written in 10 bits; widening at 512 would put the
            // decoder out of step.
            if (next_ > (1 << bits_) && bits_ < 12) ++bits_;
        } else {
            // All 4096 codes are in use. The clear code must go out before Reset, at the 12 bits
            // the decoder still expects; codes after it have 9 bits again. prefix_ is not part of
            // the reset and is set to the new index below.
            Emit(kClear);
            Reset();
        }
        prefix_ = index;
    }
    void Finish() {
        if (prefix_ >= 0) Emit(prefix_);
        Emit(kEnd);
        // Emit leaves fewer than 8 bits behind, which go out as a last byte filled up with zeros.
        // Emit also flushes at 255, so block_ has room for it.
        if (count_ > 0) {
            block_[fill_++] = static_cast<std::uint8_t>(buffer_);
        }
        Flush();
        // A block of length 0 ends the image data.
        std::fputc(0, out_);
    }

  private:
    static constexpr int kClear = 256, kEnd = 257;
    void Reset() {
        std::fill(table_.begin(), table_.end(), -1);
        // Colours take codes 0 to 255, and 256 and 257 are the two control codes, so strings start
        // at 258, which needs 9 bits.
        next_ = 258;
        bits_ = 9;
    }
    // Packs codes lowest bit first. At most 7 bits wait from the call before and a code adds up to
    // 12, so 32 bits are plenty. The first clear code, 256 in 9 bits, gives a byte 0 and leaves a
    // single 1 bit waiting.
    void Emit(int code) {
        buffer_ |= static_cast<std::uint32_t>(code) << count_;
        count_ += bits_;
        while (count_ >= 8) {
            block_[fill_++] = static_cast<std::uint8_t>(buffer_);
            buffer_ >>= 8;
            count_ -= 8;
            if (fill_ == 255) Flush();
        }
    }
    void Flush() {
        // An empty block would be read as the end of the data, so nothing is written for one.
        if (fill_ == 0) return;
        std::fputc(fill_, out_);
        std::fwrite(block_, 1, static_cast<std::size_t>(fill_), out_);
        fill_ = 0;
    }
    std::FILE* out_;
    std::vector<std::int16_t> table_;
    int prefix_ = -1, next_ = 258, bits_ = 9;
    std::uint32_t buffer_ = 0;
    int count_ = 0, fill_ = 0;
    std::uint8_t block_[256] = {};
};

int WriteGif(std::FILE* out, const Photo& photo, bool interlaced) {
    if (photo.width > 65535 || photo.height > 65535) return 2;
    std::fwrite("GIF89a", 1, 6, out);
    Put16(out, static_cast<std::uint32_t>(photo.width));
    Put16(out, static_cast<std::uint32_t>(photo.height));
    std::fputc(0xF7, out); // a global table of 256 colours
    std::fputc(0, out);
    std::fputc(0, out);
    for (int i = 0; i < 256; ++i) {
        // Takes an index r * 42 + g * 6 + b apart: 100 gives r = 2, g = 2, b = 4, the colour (102,
        // 84, 204). The cube has 252 colours; the last four entries of the table are filled with
        // black.
        const int r = i / 42 % 6, g = i / 6 % 7, b = i % 6;
        const bool used = i < 252;
        std::fputc(used ? r * 51 : 0, out);
        std::fputc(used ? g * 42 : 0, out);
        std::fputc(used ? b * 51 : 0, out);
    }
    std::fputc(',', out);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint32_t>(photo.width));
    Put16(out, static_cast<std::uint32_t>(photo.height));
    std::fputc(interlaced ? 0x40 : 0, out);
    // The minimum code size, 8 bits for 256 colours. It fixes the clear code at 256 and the first
    // code width at 9, so it has to agree with GifWriter.
    std::fputc(8, out);
    GifWriter lzw(out);
    lzw.Start();
    std::vector<std::uint8_t> row(static_cast<std::size_t>(photo.width) * 3);
    auto writeRow = [&](int y) {
        photo.Row(y, row.data());
        for (int x = 0; x < photo.width; ++x) {
            const std::uint8_t* p = &row[3 * static_cast<std::size_t>(x)];
            // Each channel is cut into equal steps without dithering: (200, 100, 50) gives 4, 2
            // and 1, so index 4 * 42 + 2 * 6 + 1 = 181. The highest index is 5 * 42 + 6 * 6 + 5 =
            // 251, inside the cube.
            lzw.Add(static_cast<std::uint8_t>((p[0] * 6 / 256) * 42 + (p[1] * 7 / 256) * 6 +
                                              p[2] * 6 / 256));
        }
    };
    if (interlaced) {
        // GIF stores every 8th row from 0, every 8th from 4, every 4th from 2 and then the odd
        // rows. All of them go through one LZW stream.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < photo.height; y += step[pass]) writeRow(y);
    } else {
        for (int y = 0; y < photo.height; ++y) writeRow(y);
    }
    lzw.Finish();
    std::fputc(';', out);
    return 0;
}

int WriteTiff(const char* path, const Photo& photo, const std::string& option) {
    TIFF* tiff = TIFFOpen(path, "w");
    if (tiff == nullptr) return 1;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, photo.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, photo.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // This setting belongs to the deflate codec and is known to libtiff only once the compression
    // above has been set.
    TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(photo.width) * 3);
    int result = 0;
    if (option == "tiled") {
        const int tile = 256;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
        // Holds one band of 256 full-width rows, from which the tiles are cut from left to right.
        std::vector<std::uint8_t> band(row.size() * tile);
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(tile) * tile * 3);
        for (int top = 0; top < photo.height && result == 0; top += tile) {
            for (int y = top; y < std::min(top + tile, photo.height); ++y)
                photo.Row(y, &band[row.size() * static_cast<std::size_t>(y - top)]);
            for (int left = 0; left < photo.width; left += tile) {
                // Tiles at the right and bottom edges are stored at full size too, so what lies
                // outside the picture must be cleared of the tile before. At a width of 300 the
                // second tile has 44 columns of picture and 212 of zeros.
                std::fill(piece.begin(), piece.end(), 0);
                for (int y = 0; y < tile && top + y < photo.height; ++y)
                    for (int x = 0; x < tile && left + x < photo.width; ++x)
                        for (int k = 0; k < 3; ++k)
                            piece[(static_cast<std::size_t>(y) * tile + x) * 3 + k] =
                                band[row.size() * y + 3 * static_cast<std::size_t>(left + x) + k];
                if (TIFFWriteTile(tiff, piece.data(), static_cast<std::uint32_t>(left),
                                  static_cast<std::uint32_t>(top), 0, 0) < 0)
                    result = 1;
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, option == "onestrip" ? photo.height : 16);
        for (int y = 0; y < photo.height && result == 0; ++y) {
            photo.Row(y, row.data());
            if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) < 0)
                result = 1;
        }
    }
    TIFFClose(tiff);
    return result;
}

int WriteWebp(std::FILE* out, const Photo& photo, bool lossless) {
    const std::size_t stride = static_cast<std::size_t>(photo.width) * 3;
    std::vector<std::uint8_t> rgb(stride * static_cast<std::size_t>(photo.height));
    for (int y = 0; y < photo.height; ++y) photo.Row(y, &rgb[stride * static_cast<std::size_t>(y)]);
    std::uint8_t* data = nullptr;
    // The encoder allocates the output and returns its size, or 0 on failure. WebP allows at most
    // 16383 pixels a side, so larger pictures end with result 1.
    const std::size_t size = lossless ? WebPEncodeLosslessRGB(rgb.data(), photo.width, photo.height,
                                                              static_cast<int>(stride), &data)
                                      : WebPEncodeRGB(rgb.data(), photo.width, photo.height,
                                                      static_cast<int>(stride), 90, &data);
    const bool written = size > 0 && std::fwrite(data, 1, size, out) == size;
    // data is still null when nothing was encoded, which WebPFree accepts.
    WebPFree(data);
    return written ? 0 : 1;
}

// HEIC or AVIF through libheif's encoder (x265 or aom), at quality 90.
int WriteHeif(const char* path, const Photo& photo, heif_compression_format format,
              const std::string& option) {
    const bool alpha = option.find("alpha") != std::string::npos;
    const bool deep = option.find("deep") != std::string::npos;
    const bool rotate = option.find("rotate") != std::string::npos;
    // Stored turned a quarter anticlockwise, so that the transform turns it back upright.
    const int w = rotate ? photo.height : photo.width, h = rotate ? photo.width : photo.height;
    heif_image* image = nullptr;
    if (heif_image_create(
            w, h, heif_colorspace_RGB,
            deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                 : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB),
            &image)
            .code != heif_error_Ok)
        return 1;
    const int channels = alpha ? 4 : 3, bytes = deep ? 2 : 1;
    heif_image_add_plane(image, heif_channel_interleaved, w, h, deep ? 10 : 8);
    int stride = 0;
    // The library chooses the stride, which may be larger than the pixels of a row need, so
    // positions are computed from it and not from w.
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(photo.width) * 3);
    for (int y = 0; y < photo.height; ++y) {
        photo.Row(y, row.data());
        for (int x = 0; x < photo.width; ++x) {
            // In a photo 4 wide and 3 high, the top left pixel (0, 0) is stored at (0, 3), the
            // bottom left of a 3 x 4 picture, and the top right one (3, 0) at (0, 0). A quarter
            // turn clockwise puts both back.
            const int sx = rotate ? y : x, sy = rotate ? photo.width - 1 - x : y;
            std::uint8_t* p = plane +
                              static_cast<std::size_t>(sy) * static_cast<std::size_t>(stride) +
                              static_cast<std::size_t>(sx) * channels * bytes;
            for (int c = 0; c < channels; ++c) {
                const int v =
                    c < 3 ? row[3 * static_cast<std::size_t>(x) + c] : 255 * x / photo.width;
                if (deep) {
                    // Ten bits, low byte first, with the 8-bit value times 4: 200 becomes 800,
                    // stored as 32 and 3, since 3 * 256 + 32 = 800.
                    p[2 * c] = static_cast<std::uint8_t>(v << 2);
                    p[2 * c + 1] = static_cast<std::uint8_t>(v >> 6);
                } else {
                    p[c] = static_cast<std::uint8_t>(v);
                }
            }
        }
    }
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = rotate ? heif_orientation_rotate_90_cw : heif_orientation_normal;
    bool written =
        heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok;
    // Without an encoder for the format nothing is encoded and there is none to release, but the
    // options, the context and the image are freed on both paths.
    if (written) {
        heif_encoder_set_lossy_quality(encoder, 90);
        written = heif_context_encode_image(context, image, encoder, options, nullptr).code ==
                      heif_error_Ok &&
                  heif_context_write_to_file(context, path).code == heif_error_Ok;
        heif_encoder_release(encoder);
    }
    heif_encoding_options_free(options);
    heif_context_free(context);
    heif_image_release(image);
    return written ? 0 : 1;
}

bool EndsWith(const char* text, const char* tail) {
    const std::size_t n = std::strlen(text), t = std::strlen(tail);
    // The length test comes first, as a name shorter than the ending would put the pointer before
    // its start. Case counts: ".PNG" is not ".png".
    return n >= t && std::strcmp(text + n - t, tail) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make-test-photo OUT.jpg|.bmp|.png|.gif|.tif|.webp|.heic|.avif "
                             "WIDTH HEIGHT [SEED [OPTION]]\n");
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    // The seed is 1 when none is given, so leaving it out also gives the same picture each time.
    const std::uint32_t seed = argc > 4 ? static_cast<std::uint32_t>(std::atoi(argv[4])) : 1;
    const std::string option = argc > 5 ? argv[5] : "";
    // atoi gives 0 for text that is no number, which is refused here. 65500 is the largest side
    // libjpeg takes, and the 16-bit sizes of a GIF hold it too.
    if (width < 1 || height < 1 || width > 65500 || height > 65500) return 2;
    const Photo photo(width, height, seed);
    // These three formats are written by libraries that open the path themselves, so they are
    // handled before fopen; the others share one open file.
    if (EndsWith(argv[1], ".tif")) return WriteTiff(argv[1], photo, option);
    if (EndsWith(argv[1], ".heic")) return WriteHeif(argv[1], photo, heif_compression_HEVC, option);
    if (EndsWith(argv[1], ".avif")) return WriteHeif(argv[1], photo, heif_compression_AV1, option);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 1;
    int result = 0;
    if (EndsWith(argv[1], ".bmp")) {
        result = WriteBmp(out, photo);
    } else if (EndsWith(argv[1], ".png")) {
        result = WritePng(out, photo, option == "interlaced");
    } else if (EndsWith(argv[1], ".gif")) {
        result = WriteGif(out, photo, option == "interlaced");
    } else if (EndsWith(argv[1], ".webp")) {
        result = WriteWebp(out, photo, option == "lossless");
    } else {
        // Any other ending is written as a JPEG too.
        result = WriteJpeg(out, photo, option);
    }
    // Buffered bytes may reach the disk only at fclose, so a failure there counts as a failed
    // write even when the writer returned 0.
    return std::fclose(out) == 0 ? result : 1;
}
