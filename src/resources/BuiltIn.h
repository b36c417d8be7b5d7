// The built-in assets embedded into the executable, looked up by kind and resource number.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace vunt {

// Kinds are the file-name prefixes under resources/: "bitmap", "text", "wave", "sound", "model".
struct BuiltInEntry {
    const char* kind;
    int id;
    const unsigned char* data;
    std::size_t size;
};

// The bytes of built-in resource (kind, id); empty when there is none.
std::span<const std::uint8_t> BuiltInResource(const char* kind, int id);

} // namespace vunt
