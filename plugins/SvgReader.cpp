// SVG pictures (and gzip-compressed SVGZ) through librsvg: the whole document rendered straight
// at the size the saver's stretch keeps, from memory and with no base file, so that a picture
// never makes the plug-in read another file.
#include "Readers.h"
#include "Refusal.h"
#include "SvgCost.h"

#include "vunt/picture_plugin.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vuntpic {

namespace {

// The largest document text taken, compressed or not.
constexpr std::size_t kSvgBytes = std::size_t{12} << 20;
// What librsvg holds of a document, measured: about 1.5 KiB an element, 16 bytes a byte of its
// text (attributes, path data), 400 bytes a character of text it lays out, 8 bytes a pixel of an
// embedded picture (decoded, then copied), and while it renders a layer of the rendered size for
// each level of nesting and each filter step. 200 MiB keep the helper's peak under 256 MiB.
constexpr std::int64_t kSvgBudget = std::int64_t{200} << 20;
constexpr std::int64_t kElementCost = 1536, kTextCost = 16, kCharacterCost = 400, kPixelCost = 8;
// What the recognition reads of a document for its root element.
constexpr std::size_t kSniffBytes = 4096;

bool IsGzip(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
}

// The gzip stream's text, up to `limit` bytes; false when it is broken, or longer and `whole`.
bool Inflate(const std::vector<std::uint8_t>& gz, std::size_t limit, bool whole,
             std::vector<std::uint8_t>& text) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
    text.resize(limit + 1);
    z.next_in = const_cast<Bytef*>(gz.data());
    z.avail_in = static_cast<uInt>(gz.size());
    z.next_out = text.data();
    z.avail_out = static_cast<uInt>(text.size());
    int status = Z_OK;
    while (status == Z_OK && z.avail_out > 0) status = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = text.size() - z.avail_out;
    inflateEnd(&z);
    text.resize(std::min(got, limit));
    if (got > limit) return !whole;
    return status == Z_STREAM_END || (!whole && (status == Z_OK || status == Z_BUF_ERROR));
}

// Reads up to `limit` bytes of the file; false when it is longer (or cannot be read).
bool ReadAll(std::FILE* file, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    bytes.resize(limit + 1);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    bytes.resize(got);
    return got <= limit && std::ferror(file) == 0;
}

// Skips what may stand before an XML document's root: a byte order mark, white space, the XML
// declaration, processing instructions, comments and a document type (with an internal subset).
std::size_t SkipProlog(std::string_view text) {
    std::size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    for (;;) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        const std::string_view rest = text.substr(at);
        std::size_t end = std::string_view::npos;
        if (rest.starts_with("<?")) {
            end = rest.find("?>");
            if (end != std::string_view::npos) end += 2;
        } else if (rest.starts_with("<!--")) {
            end = rest.find("-->");
            if (end != std::string_view::npos) end += 3;
        } else if (rest.starts_with("<!DOCTYPE")) {
            const std::size_t subset = rest.find('[');
            const std::size_t close = rest.find('>');
            end = subset < close ? rest.find("]", subset) : close;
            if (end != std::string_view::npos) end = rest.find('>', end);
            if (end != std::string_view::npos) end += 1;
        } else {
            return at;
        }
        if (end == std::string_view::npos) return text.size();
        at += end;
    }
}

// Whether the document's root element is svg, in any namespace prefix.
bool RootIsSvg(std::string_view text) {
    const std::size_t at = SkipProlog(text);
    if (at >= text.size() || text[at] != '<') return false;
    std::size_t end = at + 1;
    while (end < text.size() && text[end] != '>' && text[end] != '/' &&
           !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    if (end >= text.size()) return false;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    return name == "svg" || (name.size() > 4 && name.ends_with(":svg"));
}

std::string Mebibytes(std::int64_t bytes) {
    return std::to_string((bytes + (1 << 19)) >> 20) + " MiB";
}

bool HasSvgName(const char* name) {
    const std::string_view n(name);
    auto endsWith = [&](std::string_view suffix) {
        if (n.size() < suffix.size()) return false;
        for (std::size_t i = 0; i < suffix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(n[n.size() - suffix.size() + i])) !=
                suffix[i])
                return false;
        return true;
    };
    return endsWith(".svg") || endsWith(".svgz");
}

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

int Refused(int code, const char* what, GError* error) {
    std::string why = std::string("SVG ") + what;
    if (error != nullptr) {
        why += ": ";
        why += error->message;
        g_error_free(error);
    }
    return Refuse(code, why);
}

// The document's size in pixels: its width and height, else those of its viewBox.
bool DocumentSize(RsvgHandle* handle, double& width, double& height) {
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
        RsvgLength w{}, h{};
        RsvgRectangle viewBox{};
        rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox,
                                             &viewBox);
        if (!hasViewBox) return false;
        width = viewBox.width;
        height = viewBox.height;
    }
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

// Hands the rendered ARGB (premultiplied) surface's rows to the picture as RGBA.
void Sample(cairo_surface_t* surface, SampledPicture& picture) {
    cairo_surface_flush(surface);
    const std::uint8_t* pixels = cairo_image_surface_get_data(surface);
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    std::vector<std::uint8_t> rgba(4 * static_cast<std::size_t>(picture.KeptWidth()));
    for (int row = 0; row < picture.KeptHeight(); ++row) {
        const auto* argb = reinterpret_cast<const std::uint32_t*>(pixels + row * stride);
        for (int x = 0; x < picture.KeptWidth(); ++x) {
            const std::uint32_t p = argb[x], a = p >> 24;
            std::uint8_t* out = &rgba[4 * static_cast<std::size_t>(x)];
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t v = p >> (16 - 8 * c) & 0xff;
                out[c] =
                    a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (v * 255 + a / 2) / a));
            }
            out[3] = static_cast<std::uint8_t>(a);
        }
        picture.PutRgbaRow(row, rgba.data());
    }
}

// Renders the whole document, its viewport stretched onto the kept size as the saver stretches.
int Render(RsvgHandle* handle, double width, double height, SampledPicture& picture) {
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.KeptWidth(), picture.KeptHeight()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return Refuse(VUNT_PICTURE_NO_MEMORY, "no memory to render an SVG");
    std::unique_ptr<cairo_t, CairoFree> cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), picture.KeptWidth() / width, picture.KeptHeight() / height);
    const RsvgRectangle viewport{0, 0, width, height};
    GError* error = nullptr;
    if (!rsvg_handle_render_document(handle, cr.get(), &viewport, &error))
        return Refused(VUNT_PICTURE_BROKEN_DATA, "that librsvg cannot render", error);
    Sample(surface.get(), picture);
    return VUNT_PICTURE_OK;
}

} // namespace

bool IsSvg(const char* name, std::FILE* file) {
    if (name != nullptr && HasSvgName(name)) return true;
    std::vector<std::uint8_t> head(kSniffBytes);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::rewind(file);
    if (IsGzip(head)) {
        std::vector<std::uint8_t> text;
        if (!Inflate(head, kSniffBytes, false, text)) return false;
        head.swap(text);
    }
    return RootIsSvg(std::string_view(reinterpret_cast<const char*>(head.data()), head.size()));
}

int ReadSvg(std::FILE* file, SampledPicture& picture) {
    std::vector<std::uint8_t> bytes;
    if (!ReadAll(file, kSvgBytes, bytes))
        return Refuse(VUNT_PICTURE_NO_MEMORY, "SVG file over the 12 MiB limit");
    if (IsGzip(bytes)) {
        std::vector<std::uint8_t> text;
        if (!Inflate(bytes, kSvgBytes, true, text))
            return Refuse(VUNT_PICTURE_BROKEN_DATA,
                          "SVGZ that is broken or expands beyond the 12 MiB limit");
        bytes.swap(text);
        // librsvg would expand a second compression itself, without a limit.
        if (IsGzip(bytes)) return Refuse(VUNT_PICTURE_BROKEN_DATA, "SVGZ compressed twice");
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const SvgCost cost = EstimateSvg(text);
    if (!cost.problem.empty()) return Refuse(VUNT_PICTURE_BROKEN_DATA, cost.problem);
    const std::int64_t tree = cost.elements * kElementCost +
                              static_cast<std::int64_t>(bytes.size()) * kTextCost +
                              cost.characters * kCharacterCost + cost.picturePixels * kPixelCost;
    if (tree > kSvgBudget)
        return Refuse(VUNT_PICTURE_NO_MEMORY,
                      "SVG needing about " + Mebibytes(tree) + " to read (" +
                          std::to_string(cost.elements) + " elements, " +
                          std::to_string(cost.characters) + " characters, " +
                          std::to_string(cost.picturePixels) +
                          " pixels of embedded pictures): over the 200 MiB limit");
    // A memory stream without a base file: librsvg then loads no file and no URL a document
    // names, only data: URLs inside it.
    std::unique_ptr<GInputStream, GObjectUnref> stream(g_memory_input_stream_new_from_data(
        bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, GObjectUnref> handle(rsvg_handle_new_from_stream_sync(
        stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
    if (handle == nullptr)
        return Refused(VUNT_PICTURE_BROKEN_DATA, "that librsvg cannot read", error);
    rsvg_handle_set_dpi(handle.get(), 96);
    double width = 0, height = 0;
    if (!DocumentSize(handle.get(), width, height))
        return Refuse(VUNT_PICTURE_BROKEN_DATA, "without a size: no width and height, no viewBox");
    // The document renders at the kept size whatever its own size, so a larger one costs no
    // more: its size only sets how much of it the stretch keeps.
    const auto side = [](double length) {
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(length)), 1,
                                        kMaxSourceSide);
    };
    if (!picture.Start(side(width), side(height)))
        return Refuse(VUNT_PICTURE_NO_MEMORY, "no memory for an SVG's kept pixels");
    const std::int64_t layer = std::int64_t{4} * picture.KeptWidth() * picture.KeptHeight();
    const std::int64_t layers = (cost.depth + cost.filterSteps + 2) * layer;
    if (tree + layers > kSvgBudget)
        return Refuse(VUNT_PICTURE_NO_MEMORY,
                      "SVG needing about " + Mebibytes(tree + layers) + " to render at " +
                          std::to_string(picture.KeptWidth()) + " x " +
                          std::to_string(picture.KeptHeight()) + " (" + std::to_string(cost.depth) +
                          " levels of nesting, " + std::to_string(cost.filterSteps) +
                          " filter steps): over the 200 MiB limit");
    return Render(handle.get(), width, height, picture);
}

} // namespace vuntpic
