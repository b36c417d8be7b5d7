// Reads the sizes a HEIF file declares: each image item's ispe property, and the canvas of each
// grid and overlay item, from the meta box's item list, locations and properties.
#include "HeifBoxes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace vuntpic {

namespace {

// Walks the file's nested boxes without decoding any picture data. LargestHeifImages loads the
// whole meta box into memory, splits it with Children and gives iloc, iinf and iprp to their own
// readers, which fill a map of locations, a map of derived items and the largest area. Once that
// loop is done, the derived items are looked up in the locations and CanvasOf parses the first
// bytes of their data. The Bytes objects point into the meta buffer and own nothing, so the buffer
// has to outlive them.
constexpr std::uint64_t kMetaBytes = std::uint64_t{16} << 20;

// A bounds-checked reader of big-endian fields; once a read runs past the end it stays failed.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Zero bytes is a valid read that gives 0, so iloc's optional fields need no test of their
    // own. A width over 8, which a 4-bit size field can state, fails like a read past the end.
    std::uint64_t Read(int bytes) {
        std::uint64_t value = 0;
        if (bytes < 0 || bytes > 8 || static_cast<std::size_t>(bytes) > Left()) {
            failed_ = true;
            at_ = size_;
            return 0;
        }
        for (int i = 0; i < bytes; ++i) value = value << 8 | data_[at_++];
        return value;
    }
    // Moving to the end on failure makes Left() zero, so loops over Left() stop and Failed() can
    // be tested once after a run of reads.
    void Skip(std::size_t bytes) {
        failed_ = failed_ || bytes > Left();
        at_ = failed_ ? size_ : at_ + bytes;
    }
    std::size_t At() const { return at_; }
    std::size_t Left() const { return size_ - at_; }
    bool Failed() const { return failed_; }
    const std::uint8_t* Here() const { return data_ + at_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_, at_ = 0;
    bool failed_ = false;
};

struct Box {
    std::uint32_t type = 0;
    Bytes body{nullptr, 0};
};

// The pixels of a w x h image, each side at most 32 bits: the product fits in 64 unsigned bits.
std::int64_t Area(std::uint64_t w, std::uint64_t h) {
    // Two sides of 4294967295 give about 1.8e19, above INT64_MAX; without the cap the cast could
    // turn negative and slip under a limit.
    return static_cast<std::int64_t>(std::min<std::uint64_t>(w * h, INT64_MAX));
}

constexpr std::uint32_t FourCc(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
           std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
}

// The child boxes within a box's body.
bool Children(Bytes body, std::vector<Box>& boxes) {
    while (body.Left() > 0) {
        const std::size_t start = body.At();
        std::uint64_t size = body.Read(4);
        const std::uint32_t type = static_cast<std::uint32_t>(body.Read(4));
        // Size 1 means that a 64-bit size follows the type, which makes the header 16 bytes; size
        // 0 means that the box runs to the end of its parent.
        if (size == 1) size = body.Read(8);
        if (size == 0) size = body.Left() + (body.At() - start);
        const std::size_t header = body.At() - start;
        // The stated size includes the header: 24 with an 8-byte header leaves a body of 16.
        // Testing size < header first keeps the subtraction from wrapping, and a header of at
        // least 8 bytes makes each pass advance.
        if (body.Failed() || size < header || size - header > body.Left()) return false;
        boxes.push_back({type, Bytes(body.Here(), static_cast<std::size_t>(size - header))});
        body.Skip(static_cast<std::size_t>(size - header));
    }
    return true;
}

// The meta box's body, read from the top level of the file.
bool ReadMeta(std::FILE* file, std::vector<std::uint8_t>& meta) {
    for (;;) {
        std::uint8_t head[16];
        if (std::fread(head, 1, 8, file) != 8) return false;
        Bytes b(head, 8);
        std::uint64_t size = b.Read(4), header = 8;
        const std::uint32_t type = static_cast<std::uint32_t>(b.Read(4));
        if (size == 1) {
            if (std::fread(head + 8, 1, 8, file) != 8) return false;
            Bytes large(head + 8, 8);
            size = large.Read(8);
            header = 16;
        }
        if (size < header) return false;
        if (type == FourCc("meta")) {
            // The size comes from the file, so it is checked before the buffer is allocated.
            if (size - header > kMetaBytes) return false;
            meta.resize(static_cast<std::size_t>(size - header));
            return std::fread(meta.data(), 1, meta.size(), file) == meta.size();
        }
        if (size - header > static_cast<std::uint64_t>(INT64_MAX) ||
            std::fseek(file, static_cast<long>(size - header), SEEK_CUR) != 0)
            return false;
    }
}

struct Location {
    int method = 0;
    std::uint64_t offset = 0, length = 0;
};

// Each item's first extent, from the iloc box.
bool ReadLocations(Bytes b, std::map<std::uint64_t, Location>& where) {
    const int version = static_cast<int>(b.Read(1));
    b.Skip(3);
    // Each byte holds two field widths, one in each half: 0x48 means 4-byte offsets and 8-byte
    // lengths.
    const int sizes = static_cast<int>(b.Read(1)), more = static_cast<int>(b.Read(1));
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
    const int indexSize = version >= 1 ? more & 15 : 0;
    const std::uint64_t count = b.Read(version < 2 ? 2 : 4);
    // A 4-byte count can state over four billion items; the failure test ends the loop once the
    // data runs out.
    for (std::uint64_t i = 0; i < count && !b.Failed(); ++i) {
        const std::uint64_t id = b.Read(version < 2 ? 2 : 4);
        Location location;
        if (version >= 1) location.method = static_cast<int>(b.Read(2) & 15);
        b.Skip(2);
        const std::uint64_t base = b.Read(baseSize);
        const std::uint64_t extents = b.Read(2);
        for (std::uint64_t e = 0; e < extents && !b.Failed(); ++e) {
            b.Read(indexSize);
            const std::uint64_t offset = b.Read(offsetSize), length = b.Read(lengthSize);
            // Later extents are read just to move past them: the canvas fields that CanvasOf needs
            // lie at the start of the item's data.
            if (e == 0) location.offset = base + offset, location.length = length;
        }
        where[id] = location;
    }
    return !b.Failed();
}

// The items whose type is grid or iovl.
bool ReadDerived(Bytes b, std::map<std::uint64_t, std::uint32_t>& derived) {
    const int version = static_cast<int>(b.Read(1));
    b.Skip(3);
    // The entry count is skipped, since Children finds the entries by their own sizes.
    b.Skip(version == 0 ? 2 : 4);
    std::vector<Box> entries;
    if (b.Failed() || !Children(b, entries)) return false;
    for (Box& infe : entries) {
        if (infe.type != FourCc("infe")) continue;
        const int v = static_cast<int>(infe.body.Read(1));
        infe.body.Skip(3);
        // Entries before version 2 have no four-character item type, so they cannot name a grid or
        // an overlay.
        if (v < 2) continue;
        const std::uint64_t id = infe.body.Read(v == 2 ? 2 : 4);
        infe.body.Skip(2);
        const std::uint32_t type = static_cast<std::uint32_t>(infe.body.Read(4));
        if (infe.body.Failed()) return false;
        if (type == FourCc("grid") || type == FourCc("iovl")) derived[id] = type;
    }
    return true;
}

// The largest ispe property any item is associated with, from the iprp box.
bool LargestItem(Bytes iprp, std::int64_t& largest) {
    std::vector<Box> boxes, properties;
    if (!Children(iprp, boxes)) return false;
    std::vector<std::int64_t> areas;
    // All properties are collected before any ipma box is read, so the associations resolve
    // whatever the order of the two boxes.
    for (Box& box : boxes) {
        if (box.type == FourCc("ipco")) {
            if (!Children(box.body, properties)) return false;
            for (Box& property : properties) {
                std::int64_t area = 0;
                if (property.type == FourCc("ispe")) {
                    property.body.Skip(4);
                    const std::uint64_t w = property.body.Read(4);
                    area = Area(w, property.body.Read(4));
                }
                // Properties other than ispe add a 0, which keeps positions in areas equal to the
                // positions that ipma refers to.
                areas.push_back(area);
            }
        }
    }
    for (Box& box : boxes) {
        if (box.type != FourCc("ipma")) continue;
        Bytes& b = box.body;
        const int version = static_cast<int>(b.Read(1));
        const int flags = static_cast<int>(b.Read(3));
        const std::uint64_t count = b.Read(4);
        for (std::uint64_t i = 0; i < count && !b.Failed(); ++i) {
            b.Read(version < 1 ? 2 : 4);
            const std::uint64_t associations = b.Read(1);
            for (std::uint64_t a = 0; a < associations && !b.Failed(); ++a) {
                // The top bit is a flag and not part of the index: 0x8003 in the wide form and
                // 0x83 in the narrow one both mean property 3.
                const std::uint64_t index = (flags & 1) ? b.Read(2) & 0x7fff : b.Read(1) & 0x7f;
                // Indexes count from 1, and 0 stands for no property. An ispe that no item refers
                // to does not count towards the largest.
                if (index >= 1 && index <= areas.size())
                    largest = std::max(largest, areas[static_cast<std::size_t>(index - 1)]);
            }
        }
        if (b.Failed()) return false;
    }
    return true;
}

// The canvas a grid or overlay item's data declares.
std::int64_t CanvasOf(std::uint32_t type, const std::uint8_t* data, std::size_t size) {
    Bytes b(data, size);
    b.Skip(1);
    // Bit 0 of the flags byte chooses 32-bit sides over 16-bit ones. The bytes 00 00 01 02 10 00
    // 0C 00 of a grid give 4096 x 3072, or 12582912 pixels.
    const int bytes = (b.Read(1) & 1) ? 4 : 2;
    // A grid has its row and column counts here, one byte each; an overlay has four 16-bit
    // background values.
    b.Skip(type == FourCc("grid") ? 2 : 8);
    // Width and height are read in separate statements because the order in which call arguments
    // are evaluated is not fixed.
    const std::uint64_t w = b.Read(bytes);
    const std::uint64_t h = b.Read(bytes);
    return b.Failed() ? -1 : Area(w, h);
}

} // namespace

// The file must be at its start on entry. The results can hold partial maxima when this returns
// false, so they count only after true.
bool LargestHeifImages(std::FILE* file, std::int64_t& item, std::int64_t& canvas) {
    item = canvas = 0;
    std::vector<std::uint8_t> meta;
    const bool read = ReadMeta(file, meta);
    std::rewind(file);
    // The first 4 bytes of the meta body are its version and flags; the child boxes start after
    // them.
    if (!read || meta.size() < 4) return false;
    std::vector<Box> boxes;
    if (!Children(Bytes(meta.data() + 4, meta.size() - 4), boxes)) return false;
    std::map<std::uint64_t, Location> where;
    std::map<std::uint64_t, std::uint32_t> derived;
    Bytes idat(nullptr, 0);
    for (Box& box : boxes) {
        bool good = true;
        if (box.type == FourCc("iloc")) good = ReadLocations(box.body, where);
        if (box.type == FourCc("iinf")) good = ReadDerived(box.body, derived);
        if (box.type == FourCc("iprp")) good = LargestItem(box.body, item);
        if (box.type == FourCc("idat")) idat = box.body;
        if (!good) return false;
    }
    // This waits until all boxes are read, because iloc or idat may come after iinf.
    for (const auto& [id, type] : derived) {
        const auto found = where.find(id);
        if (found == where.end()) return false;
        const Location& at = found->second;
        // The longest header CanvasOf reads is an overlay's with 32-bit sides, 18 bytes, so 32 are
        // enough.
        std::uint8_t data[32] = {};
        std::size_t got = 0;
        const std::uint64_t want = std::min<std::uint64_t>(sizeof data, at.length ? at.length : 32);
        // Method 1 counts the offset from the start of the idat body, method 0 from the start of
        // the file. Any other method leaves got at 0, which CanvasOf reports as -1, and the file
        // is turned down.
        if (at.method == 1) {
            if (at.offset < idat.Left()) {
                got = static_cast<std::size_t>(
                    std::min<std::uint64_t>(want, idat.Left() - at.offset));
                std::memcpy(data, idat.Here() + at.offset, got);
            }
        } else if (at.method == 0 && at.offset <= static_cast<std::uint64_t>(INT32_MAX) &&
                   std::fseek(file, static_cast<long>(at.offset), SEEK_SET) == 0) {
            got = std::fread(data, 1, static_cast<std::size_t>(want), file);
        }
        std::rewind(file);
        const std::int64_t area = CanvasOf(type, data, got);
        if (area < 0) return false;
        canvas = std::max(canvas, area);
    }
    return true;
}

} // namespace vuntpic
