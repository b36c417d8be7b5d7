// Estimates what an SVG document costs librsvg from its text: elements, nesting, filter steps,
// text to lay out, the sizes of pictures embedded as data: URLs, and entity declarations that
// could expand without a limit or make the parser read a file.
#include "SvgCost.h"

#include <glib.h>
#include <webp/decode.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace vuntpic {

namespace {

// Entity declarations and embedded pictures checked at most: each is a walk over the text.
constexpr int kEntities = 64, kPictures = 4096;
// The text that references to the document's own entities may expand to, all told.
constexpr std::size_t kEntityBytes = std::size_t{1} << 20;
// What of an embedded picture is decoded to find its size (a JPEG's frame header may follow
// 64 KiB of EXIF).
constexpr std::size_t kPictureHead = 96 * 1024;

bool Space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string EntityProblem(std::string_view text) {
    std::size_t expanded = 0;
    int entities = 0;
    for (std::size_t at = text.find("<!ENTITY"); at != std::string_view::npos;
         at = text.find("<!ENTITY", at + 1)) {
        if (++entities > kEntities) return "SVG with more than 64 entities";
        std::size_t i = at + 8;
        while (i < text.size() && Space(text[i])) ++i;
        if (i < text.size() && text[i] == '%') return "SVG with a parameter entity";
        const std::size_t name = i;
        while (i < text.size() && !Space(text[i])) ++i;
        std::string reference(1, '&');
        reference.append(text.substr(name, i - name)).push_back(';');
        while (i < text.size() && Space(text[i])) ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return "SVG with an external entity";
        const std::size_t end = text.find(text[i], i + 1);
        if (end == std::string_view::npos) return "SVG with an unclosed entity";
        const std::string_view value = text.substr(i + 1, end - i - 1);
        if (value.find_first_of("<&%") != std::string_view::npos)
            return "SVG with an entity that holds markup or references";
        for (std::size_t r = text.find(reference); r != std::string_view::npos;
             r = text.find(reference, r + 1)) {
            expanded += value.size();
            if (expanded > kEntityBytes) return "SVG whose entities expand beyond 1 MiB";
        }
    }
    return "";
}

// Elements, their deepest nesting, filter primitives and the characters outside markup.
void CountMarkup(std::string_view text, SvgCost& cost) {
    std::int64_t depth = 0;
    bool inTag = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<' && i + 1 < text.size()) {
            const unsigned char next = static_cast<unsigned char>(text[i + 1]);
            if (std::isalpha(next) || next == '_' || next == ':' || next >= 0x80) {
                ++cost.elements;
                cost.depth = std::max(cost.depth, ++depth);
                cost.filterSteps += text.compare(i + 1, 2, "fe") == 0;
            } else if (next == '/') {
                depth = std::max<std::int64_t>(0, depth - 1);
            }
            inTag = true;
        } else if (c == '>') {
            if (inTag && i > 0 && text[i - 1] == '/') depth = std::max<std::int64_t>(0, depth - 1);
            inTag = false;
        } else if (!inTag && !Space(c)) {
            ++cost.characters;
        }
    }
}

std::uint32_t Big(const std::uint8_t* p, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// More pixels than any budget: counts stop here, so that sums of them never overflow.
constexpr std::int64_t kManyPixels = std::int64_t{1} << 40;

std::int64_t Area(std::uint64_t w, std::uint64_t h) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(w * h, kManyPixels));
}

// The pixels of a PNG, GIF, JPEG, WebP or BMP picture from its first bytes; -1 when unknown.
std::int64_t PicturePixels(const std::vector<std::uint8_t>& b) {
    const std::size_t n = b.size();
    if (n >= 24 && std::memcmp(b.data(), "\x89PNG", 4) == 0)
        return Area(Big(&b[16], 4), Big(&b[20], 4));
    if (n >= 10 && std::memcmp(b.data(), "GIF8", 4) == 0)
        return std::int64_t{b[6] | b[7] << 8} * (b[8] | b[9] << 8);
    if (n >= 26 && b[0] == 'B' && b[1] == 'M') {
        const auto side = [&](std::size_t at) {
            const std::int32_t v = static_cast<std::int32_t>(
                b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24);
            return std::int64_t{v} < 0 ? -std::int64_t{v} : std::int64_t{v};
        };
        return Area(side(18), side(22));
    }
    int w = 0, h = 0;
    if (n >= 12 && WebPGetInfo(b.data(), n, &w, &h)) return std::int64_t{w} * h;
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        for (std::size_t at = 2; at + 9 <= n && b[at] == 0xFF;) {
            const std::uint8_t marker = b[at + 1];
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                marker != 0xCC)
                return Area(Big(&b[at + 5], 2), Big(&b[at + 7], 2));
            at += 2 + Big(&b[at + 2], 2);
        }
    }
    return -1;
}

// Adds the pixels of every picture embedded as a base64 data: URL; false when one cannot be
// sized (librsvg would hand it to an image loader whatever it is).
bool CountPictures(std::string_view text, SvgCost& cost) {
    int pictures = 0;
    for (std::size_t at = text.find("data:"); at != std::string_view::npos;
         at = text.find("data:", at + 1)) {
        std::size_t i = at + 5;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) ||
                                   std::strchr("+-./=;", text[i]) != nullptr))
            ++i;
        if (i >= text.size() || text[i] != ',') continue;
        const std::string_view type = text.substr(at + 5, i - at - 5);
        if (type.starts_with("text/")) continue;
        if (!type.ends_with(";base64") || ++pictures > kPictures) return false;
        const std::string_view rest = text.substr(i + 1, kPictureHead / 3 * 4);
        std::string payload(rest.substr(0, rest.find_first_of("\"')")));
        payload.resize(payload.size() / 4 * 4);
        gsize size = 0;
        guchar* decoded = g_base64_decode(payload.c_str(), &size);
        const std::vector<std::uint8_t> head(decoded, decoded + size);
        g_free(decoded);
        const std::int64_t pixels = PicturePixels(head);
        if (pixels < 0) return false;
        cost.picturePixels = std::min(cost.picturePixels + pixels, kManyPixels);
    }
    return true;
}

} // namespace

SvgCost EstimateSvg(std::string_view text) {
    SvgCost cost;
    cost.problem = EntityProblem(text);
    if (!cost.problem.empty()) return cost;
    if (!CountPictures(text, cost))
        cost.problem = "SVG with an embedded picture whose size cannot be checked";
    CountMarkup(text, cost);
    return cost;
}

} // namespace vuntpic
