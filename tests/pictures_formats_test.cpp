// HEIF, AVIF and SVG through our plug-in: the frame of the whole picture as libheif and librsvg
// decode it, HEIF's own transforms applied, an SVG that names other files reads none of them,
// and broken files are refused with a reason.
#include "backends/headless/HeadlessPlatform.h"
#include "display/Display.h"
#include "pictures/PictureLoad.h"
#include "platform/Platform.h"
#include "support/HeadlessPictureTest.h"
#include "support/TestFolder.h"
#include "support/TestFrames.h"
#include "vunt/picture_plugin.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <dlfcn.h>
#include <libheif/heif.h>
#include <librsvg/rsvg.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;

// Rows run top to bottom with no padding, four bytes to a pixel and alpha not multiplied in, so
// pixel (x, y) starts at 4 * (y * width + x). A zero width means the reference could not be
// decoded, which ExpectFrames checks before it compares anything.
struct Rgba {
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
};

// The whole primary image as libheif decodes it by default (its transforms applied), as RGBA.
Rgba HeifWhole(const std::string& path) {
    Rgba out;
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    // The steps are chained so that the first failure skips the rest: out then keeps its zero
    // size, and a handle or image that was not reached stays null for the releases below.
    if (heif_context_read_from_file(context, path.c_str(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                          nullptr)
                .code == heif_error_Ok) {
        int stride = 0;
        const std::uint8_t* plane =
            heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        out.width = heif_image_get_width(image, heif_channel_interleaved);
        out.height = heif_image_get_height(image, heif_channel_interleaved);
        // The stride may be larger than 4 * width, so each row is copied separately and its
        // padding is left out. One copy of the whole plane would shift every row after the first.
        for (int y = 0; y < out.height; ++y)
            out.pixels.insert(out.pixels.end(), plane + std::size_t(y) * stride,
                              plane + std::size_t(y) * stride + 4 * std::size_t(out.width));
    }
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return out;
}

// The whole document as librsvg renders it at its own size, as RGBA.
Rgba SvgWhole(const std::string& text) {
    Rgba out;
    // No base URL is given to the handle, so the reference render has no folder in which to
    // resolve relative references. Text that does not parse gives a null handle and the empty
    // result.
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()),
                                                   text.size(), nullptr);
    if (handle == nullptr) return out;
    double w = 0, h = 0;
    rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h);
    out.width = int(w);
    out.height = int(h);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height);
    // A new ARGB32 surface starts fully transparent, so whatever the document does not paint keeps
    // alpha 0 in the reference.
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, w, h};
    rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    // Cairo requires a flush before the pixels are read directly, since drawing may still be
    // pending.
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < out.height; ++y) {
        // ARGB32 pixels are 32-bit words in the machine's own byte order. Reading them as words
        // makes the shifts 16, 8 and 0 give red, green and blue on any machine.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            cairo_image_surface_get_data(surface) + std::size_t(y) * stride);
        for (int x = 0; x < out.width; ++x) {
            const std::uint32_t p = row[x], a = p >> 24;
            for (int shift : {16, 8, 0}) {
                const std::uint32_t v = p >> shift & 0xff;
                // Cairo stores colours multiplied by alpha, so this divides it out again and
                // rounds to nearest: v = 64 at a = 128 gives (16320 + 64) / 128 = 128. Alpha 0 has
                // no colour to recover and would divide by zero, hence the plain 0.
                out.pixels.push_back(std::uint8_t(a == 0 ? 0 : (v * 255 + a / 2) / a));
            }
            out.pixels.push_back(std::uint8_t(a));
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return out;
}

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    // GLib allocates the text, so it is copied into the string and then given back with g_free.
    gchar* text = g_base64_encode(bytes.data(), bytes.size());
    std::string copy(text);
    g_free(text);
    return copy;
}

std::string WriteText(const fs::path& path, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before its path is handed to the plug-in. Binary mode and the string's own length let
    // callers write HEIF bytes with zeros among them as well as text.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

std::string WriteGzip(const fs::path& path, const std::string& text) {
    // The gzip file holds exactly the bytes WriteText would write, so the compressed and plain
    // forms of a document can be compared with one reference render.
    gzFile out = gzopen(path.string().c_str(), "wb");
    gzwrite(out, text.data(), unsigned(text.size()));
    gzclose(out);
    return path.string();
}

// A document of opaque gradients and crisp shapes over fully transparent parts: 400 x 200 keeps
// every pixel, so the frame is the whole render's, stretched.
std::string ShapesSvg(int width = 400, int height = 200) {
    // The viewBox stays 400 x 200 whatever size is asked for, and preserveAspectRatio="none"
    // stretches it: 4000 x 3000 scales by 10 across and 15 down. The declaration, comment and
    // DOCTYPE before the root mean that a file without an extension is recognised only if all
    // three are passed over. From x = 300 on, only the red square is painted.
    return "<?xml version=\"1.0\"?>\n<!-- shapes -->\n<!DOCTYPE svg>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" viewBox=\"0 0 400 200\" preserveAspectRatio=\"none\" shape-rendering=\"crispEdges\">"
           "<defs><linearGradient id=\"g\" x1=\"0\" x2=\"1\" y1=\"0\" y2=\"1\">"
           "<stop offset=\"0\" stop-color=\"#1060d0\"/><stop offset=\"1\" stop-color=\"#f0c020\"/>"
           "</linearGradient></defs>"
           "<rect x=\"0\" y=\"0\" width=\"300\" height=\"200\" fill=\"url(#g)\"/>"
           "<rect x=\"40\" y=\"30\" width=\"100\" height=\"60\" fill=\"#20a040\"/>"
           "<rect x=\"320\" y=\"120\" width=\"60\" height=\"60\" fill=\"#c02020\"/></svg>\n";
}

class FormatsTest : public HeadlessPictureTest {
  protected:
    void SetUp() override {
        tool = fs::path(VUNT_BINARY_DIR) / "make-test-photo";
        plugin = fs::path(VUNT_BINARY_DIR) / "vunt-pictures.spi";
        // Skipping here returns before StartIn, and GoogleTest then leaves out the test body, so
        // no test runs without the tool and the plug-in.
        if (!fs::exists(tool) || !fs::exists(plugin)) GTEST_SKIP() << "the tools are not built";
        StartIn("formats");
    }
    std::string Make(const std::string& name, int w, int h, const std::string& option = "") {
        const fs::path path = folder / name;
        // The paths are quoted for the shell, while option is appended bare and may be empty. The
        // tool is told nothing about the format except through the name, so the extension in name
        // matters.
        const std::string command = "'" + tool.string() + "' '" + path.string() + "' " +
                                    std::to_string(w) + " " + std::to_string(h) + " 7 " + option;
        // This check does not stop the test: the path is returned even when the tool failed, and
        // the caller's own checks then fail on the absent picture.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path.string();
    }
    // The frame of an RGBA picture stretched as the saver stretches a plug-in's picture.
    static SurfaceSlot FrameOf(const Rgba& picture, int w, int h) {
        return StretchedRgbaFrame(picture.pixels, picture.width, picture.height, w, h);
    }
    // Our plug-in's frames of the picture on 320 x 240 and on the glyph strip equal those of the
    // reference.
    void ExpectFrames(const std::string& path, const Rgba& reference) {
        SCOPED_TRACE(fs::path(path).filename().string());
        ASSERT_GT(reference.width, 0);
        // The two sizes stress the stretch differently. A picture of 703 x 501 shrinks both ways
        // on 320 x 240, but on 1016 x 16 it is widened while about 31 rows fall on each one of the
        // frame.
        for (const auto& [w, h] : {std::pair{320, 240}, std::pair{1016, 16}}) {
            SurfaceSlot ours;
            // This has to be an ASSERT: ours starts empty and is dereferenced on the next line,
            // which a failed load would turn into a null access.
            ASSERT_EQ(LoadPluginPicture(ours, path, plugin.string(), w, h), 1) << w;
            EXPECT_EQ(Differing(*ours, *FrameOf(reference, w, h)), 0) << w << " x " << h;
        }
    }
    // The plug-in's result and reason for a file, asked in this process.
    std::pair<int, std::string> Refusal(const std::string& path) {
        void* library = dlopen(plugin.string().c_str(), RTLD_NOW | RTLD_LOCAL);
        // The result -100 stands for a failure of this helper, such as a library that does not
        // load or lacks an export, and the text then says which. Tests compare against it so that
        // such a failure cannot pass for a refusal by the plug-in.
        if (library == nullptr) return {-100, dlerror()};
        auto get = reinterpret_cast<VuntGetPictureFunction>(dlsym(library, VUNT_GET_PICTURE_NAME));
        auto why =
            reinterpret_cast<VuntPictureRefusalFunction>(dlsym(library, VUNT_PICTURE_REFUSAL_NAME));
        std::pair<int, std::string> outcome{-100, "no export"};
        if (get != nullptr && why != nullptr) {
            // Both pointers start null, so the free calls below do nothing for a block the plug-in
            // did not hand out. A block it did hand out belongs to the caller.
            void *info = nullptr, *bits = nullptr;
            outcome.first = get(path.c_str(), 0, 0, &info, &bits, nullptr, 0);
            // The reason is copied into a std::string here because the returned text may lie
            // inside the library, which is unloaded by dlclose before the outcome is returned.
            outcome.second = why();
            std::free(info);
            std::free(bits);
        }
        dlclose(library);
        return outcome;
    }
    bool Accepts(const std::string& path) {
        const PluginReply reply = Host().PluginIsSupported(plugin.string(), path);
        // A plug-in that could not be asked and one that answered 0 both count as not accepting
        // the file, so EXPECT_FALSE on this result does not tell them apart.
        return reply.outcome == PluginOutcome::Answered && reply.result != 0;
    }

    fs::path tool, plugin;
};

TEST_F(FormatsTest, HeicAndAvifShowTheWholeDecodeWithTheirTransforms) {
    const struct {
        const char *name, *option;
    } cases[] = {{"plain.heic", ""},
                 {"turned.heic", "rotate"},
                 {"alpha.heic", "alpha"},
                 {"deep.heic", "deep+rotate"},
                 {"plain.avif", ""},
                 {"turned.avif", "rotate"},
                 {"alpha.avif", "alpha+rotate"}};
    for (const auto& c : cases) {
        // The reference is decoded from the very file the plug-in gets, not from the source photo.
        // Losses in encoding are therefore the same on both sides, and the frames can be required
        // to match exactly.
        const std::string path = Make(c.name, 703, 501, c.option);
        EXPECT_TRUE(Accepts(path)) << c.name;
        ExpectFrames(path, HeifWhole(path));
    }
}

TEST_F(FormatsTest, HeifRotationTurnsThePictureUpright) {
    // Stored on its side with a quarter-turn transform: near the upright BMP of the same photo,
    // far from it when the transform is ignored.
    SurfaceSlot truth;
    // The BMP goes through LoadBitmapFile and not through the plug-in, so the upright picture is
    // known independently of any HEIF decoding. Both kinds of file show 640 x 480 once upright and
    // shrink by 2 each way.
    ASSERT_EQ(LoadBitmapFile(truth, Make("truth.bmp", 640, 480), 320, 240), 1);
    for (const char* name : {"turned.heic", "turned.avif"}) {
        SCOPED_TRACE(name);
        SurfaceSlot turned;
        ASSERT_EQ(
            LoadPluginPicture(turned, Make(name, 640, 480, "rotate"), plugin.string(), 320, 240),
            1);
        // A mean is compared here, not equality, because the encoded picture may differ a little
        // from the BMP.
        EXPECT_LT(MeanDifference(*turned, *truth), 1.5);
    }
}

TEST_F(FormatsTest, SvgShowsTheWholeRenderWithItsTransparency) {
    const std::string text = ShapesSvg();
    const Rgba whole = SvgWhole(text);
    // Transparent parts stay transparent: the right quarter's background shows the colour key.
    ASSERT_EQ(whole.pixels[4 * (10 * 400 + 350) + 3], 0);
    // These two names differ in case throughout, so the second one checks that the extension is
    // recognised in capitals too.
    const fs::path plainSvg = folder / "shapes.svg", upper = folder / "SHAPES.SVG";
    const std::string named[] = {
        WriteText(plainSvg, text), WriteText(upper, text), WriteGzip(folder / "shapes.svgz", text),
        // Without an extension: known by its root element.
        WriteText(folder / "shapes", text), WriteGzip(folder / "compressed", text)};
    for (const std::string& path : named) {
        EXPECT_TRUE(Accepts(path)) << path;
        ExpectFrames(path, whole);
    }
    // Neither an XML document of another root nor plain text is taken for one.
    EXPECT_FALSE(Accepts(WriteText(folder / "other", "<?xml version=\"1.0\"?><html/>")));
    // This text contains an svg tag but does not begin with markup, so finding the tag somewhere
    // in the file must not be enough.
    EXPECT_FALSE(Accepts(WriteText(folder / "notes", "svg <svg>")));
}

TEST_F(FormatsTest, LargeSvgIsRenderedStraightAtTheKeptSize) {
    // 4000 x 3000 renders 4000 x 240 pixels, the whole document stretched onto them: near the
    // whole 4000 x 3000 render stretched by the nearest pixel, and with no sampling noise.
    const std::string text = ShapesSvg(4000, 3000);
    const Rgba whole = SvgWhole(text);
    const std::string path = WriteText(folder / "large.svg", text);
    SurfaceSlot ours;
    ASSERT_EQ(LoadPluginPicture(ours, path, plugin.string(), 320, 240), 1);
    // Nearest-pixel stretching picks one row in 12.5 of the 3000, while the plug-in draws its 240
    // rows directly. Edges and gradient steps can land slightly differently, so a small mean
    // difference is allowed.
    EXPECT_LT(MeanDifference(*ours, *FrameOf(whole, 320, 240)), 0.5);
}

TEST_F(FormatsTest, SvgThatNamesOtherFilesReadsNoneOfThem) {
    // Red files beside the document and by absolute path; a green picture inside it as a data:
    // URL shows that pictures are drawn at all.
    png_image red{};
    red.version = PNG_IMAGE_VERSION;
    red.width = red.height = 4;
    red.format = PNG_FORMAT_RGB;
    const std::vector<std::uint8_t> redPixels(4 * 4 * 3, 0), green = {0, 200, 0};
    std::vector<std::uint8_t> filled(redPixels);
    // Only every third byte is set, which is the red one of each RGB triple: bytes 0, 3, ... 45 of
    // the 48 make sixteen pixels of (255, 0, 0).
    for (std::size_t i = 0; i < filled.size(); i += 3) filled[i] = 255;
    ASSERT_TRUE(png_image_write_to_file(&red, (folder / "red.png").string().c_str(), 0,
                                        filled.data(), 0, nullptr));
    png_image small{};
    small.version = PNG_IMAGE_VERSION;
    small.width = small.height = 1;
    small.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call only computes the encoded size, and the second one fills a buffer of exactly
    // that size. The result stays in memory because it goes into the document as base64.
    ASSERT_TRUE(png_image_write_get_memory_size(small, size, 0, green.data(), 0, nullptr));
    std::vector<std::uint8_t> greenPng(size);
    ASSERT_TRUE(
        png_image_write_to_memory(&small, greenPng.data(), &size, 0, green.data(), 0, nullptr));
    const std::string absolute = "file://" + (folder / "red.png").string();
    WriteText(folder / "red.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                                  "height=\"10\"><rect id=\"r\" width=\"10\" height=\"10\" "
                                  "fill=\"red\"/></svg>");
    // The rule needs !important because the document's rect sets its fill in a style attribute,
    // which outranks ordinary stylesheet rules. Without it an import could be followed and still
    // leave no red to see.
    WriteText(folder / "red.css", "rect { fill: red !important; }");
    WriteText(folder / "red.txt", "REDREDREDREDREDREDREDRED");
    // Each kind of reference would leave its red in the picture if it were followed. The relative
    // image, the absolute image, the use and the SVG image sit side by side in the top half, a
    // stylesheet would turn the white background red, and the included text would be drawn in red
    // letters. The name of the stylesheet comes from swapping the last three letters of absolute,
    // so red.png becomes red.css.
    const std::string text =
        "<?xml version=\"1.0\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "xmlns:xi=\"http://www.w3.org/2001/XInclude\" width=\"400\" height=\"200\">"
        "<style>@import url(red.css); @import url(" +
        absolute.substr(0, absolute.size() - 3) +
        "css);</style>"
        "<rect width=\"400\" height=\"200\" fill=\"white\" style=\"fill:white\"/>"
        "<image x=\"0\" y=\"0\" width=\"100\" height=\"100\" xlink:href=\"red.png\"/>"
        "<image x=\"100\" y=\"0\" width=\"100\" height=\"100\" href=\"" +
        absolute +
        "\"/>"
        "<use x=\"200\" y=\"0\" href=\"red.svg#r\"/>"
        "<image x=\"300\" y=\"0\" width=\"100\" height=\"100\" href=\"red.svg\"/>"
        "<text x=\"0\" y=\"150\" font-size=\"40\" fill=\"red\"><xi:include href=\"red.txt\" "
        "parse=\"text\"/></text>"
        "<image x=\"0\" y=\"100\" width=\"100\" height=\"100\" href=\"data:image/png;base64," +
        Base64(greenPng) + "\"/></svg>\n";
    const std::string path = WriteText(folder / "outside.svg", text);
    SurfaceSlot ours;
    ASSERT_EQ(LoadPluginPicture(ours, path, plugin.string(), 320, 240), 1);
    int reddish = 0, greenish = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const unsigned p = ours->At(x, y);
            // A frame pixel packs 5 bits of red, 6 of green and 5 of blue. Pure red is 31, 0, 0,
            // and the embedded green of 200 becomes 200 >> 2 = 50, over the 40 asked for. White is
            // high in all three and counts as neither.
            const unsigned r = p >> 11, g = p >> 5 & 63, b = p & 31;
            reddish += r > 20 && g < 20 && b < 10;
            greenish += r < 5 && g > 40 && b < 5;
        }
    EXPECT_EQ(reddish, 0);
    // The green image covers 100 x 100 of the 400 x 200 document, which is 80 x 120 = 9600 pixels
    // of the frame, so 1000 leaves a wide margin. Without this check a plug-in that drew no images
    // at all would pass the red one.
    EXPECT_GT(greenish, 1000);
    // An external entity would make the XML parser itself read the file: refused.
    const std::string entity = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY red SYSTEM \"" +
                               absolute.substr(0, absolute.size() - 3) +
                               "txt\">]><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" "
                               "height=\"9\"><text>&red;</text></svg>";
    const auto [result, reason] = Refusal(WriteText(folder / "entity.svg", entity));
    EXPECT_EQ(result, VUNT_PICTURE_BROKEN_DATA);
    EXPECT_EQ(reason, "SVG with an external entity");
}

TEST_F(FormatsTest, BrokenFilesAreRefusedWithAReason) {
    const std::string heic = Make("good.heic", 640, 480);
    std::string bytes;
    {
        std::ifstream in(heic, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string scrambled = bytes;
    // The first 40 bytes stay as they are, so the file still begins as HEIF does and the damage is
    // met further in. XOR with a non-zero value changes every byte it touches, and the length
    // stays the same.
    for (std::size_t i = 40; i < scrambled.size(); i += 7) scrambled[i] = char(scrambled[i] ^ 0x5a);
    // The explicit length keeps the leading zero bytes, which would otherwise end the string at
    // once. The box size 0x18 is 24: 4 for the size, 8 for "ftypheic", 4 for the version and 8 for
    // the two brands. The x bytes after it form no usable box.
    const std::string ftypOnly = std::string("\0\0\0\x18", 4) + "ftypheic" + std::string(4, '\0') +
                                 "mif1heic" + std::string(64, 'x');
    const struct {
        std::string name, bytes;
    } cases[] = {{"truncated.heic", bytes.substr(0, bytes.size() / 3)},
                 {"scrambled.heic", scrambled},
                 {"header.avif", ftypOnly},
                 {"unclosed.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                                  "height=\"10\"><rect width=\"5\""},
                 {"sizeless.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>"},
                 {"binary.svgz", "\x1f\x8b\x08\x00garbage that is not deflate"},
                 {"empty.svg", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [result, reason] = Refusal(WriteText(folder / c.name, c.bytes));
        // Only success is ruled out, since the files break at different stages and need not share
        // one result code.
        EXPECT_NE(result, VUNT_PICTURE_OK);
        EXPECT_NE(result, -100) << reason;
        EXPECT_FALSE(reason.empty());
    }
}

TEST_F(FormatsTest, SvgOverItsMemoryBudgetIsRefusedBeforeItIsParsed) {
    const std::string head =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"1920\" height=\"1080\">";
    std::string many = head, text = head + "<text>", filters = head + "<filter id=\"f\">";
    // With the root element these make the 150001 elements named in the expected reason. Each
    // document goes over the limit through one kind of cost and keeps the others small.
    for (int i = 0; i < 150000; ++i) many += "<g/>";
    text += std::string(600000, 'x') + "</text>";
    // A filter step without an "in" attribute takes the result of the step before it, so the 150
    // offsets form one chain. The three levels of nesting in the reason are svg, filter and
    // feOffset.
    for (int i = 0; i < 150; ++i)
        filters += "<feOffset dx=\"1\" result=\"r" + std::to_string(i) + "\"/>";
    // The first bytes of a PNG of 9000 x 9000 pixels: its size is all that is read.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N',  'G',  13,  10,  26, 10, 0,    0,
                                           0,    13,  'I',  'H',  'D', 'R', 0,  0,  0x23, 0x28,
                                           0,    0,   0x23, 0x28, 8,   2,   0,  0,  0};
    const struct {
        const char* name;
        std::string text, reason;
    } cases[] = {
        {"many.svg", many + "</svg>",
         "SVG needing about 229 MiB to read (150001 elements, 0 characters, 0 pixels of embedded "
         "pictures): over the 200 MiB limit"},
        {"text.svg", text + "</svg>",
         "SVG needing about 238 MiB to read (2 elements, 600000 characters, 0 pixels of embedded "
         "pictures): over the 200 MiB limit"},
        {"picture.svg",
         head + "<image width=\"9\" height=\"9\" xlink:href=\"data:image/png;base64," +
             Base64(png) + "\"/></svg>",
         "SVG needing about 618 MiB to read (2 elements, 0 characters, 81000000 pixels of embedded "
         "pictures): over the 200 MiB limit"},
        {"filters.svg",
         filters + "</filter><rect width=\"9\" height=\"9\" filter=\"url(#f)\"/></svg>",
         "SVG needing about 273 MiB to render at 1920 x 240 (3 levels of nesting, 150 filter "
         "steps): "
         "over the 200 MiB limit"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [result, reason] = Refusal(WriteText(folder / c.name, c.text));
        EXPECT_EQ(result, VUNT_PICTURE_NO_MEMORY);
        // The whole sentence is compared, estimates included, so a change to the plug-in's cost
        // figures, limit or wording has to be carried over to the table above.
        EXPECT_EQ(reason, c.reason);
    }
}

TEST_F(FormatsTest, HeifOverItsPixelBudgetIsRefusedBeforeItIsDecoded) {
    // 24 megapixels at 8 bits, over the 21 the helper's memory allows.
    const auto [result, reason] = Refusal(Make("large.heic", 6000, 4000));
    EXPECT_EQ(result, VUNT_PICTURE_NO_MEMORY);
    EXPECT_EQ(reason, "HEIF of 24 MP: over the 21 MP limit");
    // A small picture whose grid claims a canvas of 65535 x 65535 (libheif would allocate it).
    std::string bytes;
    {
        std::ifstream in(Make("grid.heic", 703, 501), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The edit relies on the grid description being the first thing in the idat box. After the
    // four letters come a version byte, a flags byte, the row and column counts, and from offset 8
    // the width and height.
    const std::size_t idat = bytes.find("idat");
    ASSERT_NE(idat, std::string::npos);
    ASSERT_EQ(bytes[idat + 5] & 1, 0) << "a grid of 16-bit sizes";
    // Four bytes replace four, so every offset stored elsewhere in the file still holds. Both
    // 16-bit sizes become 65535, and 65535 * 65535 is about 4295 million pixels, the figure in the
    // reason.
    bytes.replace(idat + 8, 4, "\xff\xff\xff\xff");
    const auto [claimed, why] = Refusal(WriteText(folder / "claimed.heic", bytes));
    EXPECT_EQ(claimed, VUNT_PICTURE_NO_MEMORY);
    EXPECT_EQ(why, "HEIF with an image of 4295 MP inside: over the 21 MP limit");
}

} // namespace
} // namespace vunt
