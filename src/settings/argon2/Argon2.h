// The Argon2 primitive behind the password hashes, one of two sources chosen at build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vunt {

enum class Argon2Variant : std::uint8_t { I, Id };

// The raw Argon2 (version 0x13) tag of password and salt with one lane: passes over memoryKiB;
// false when it cannot be computed (out of memory, a cost or length the library refuses).
bool Argon2Tag(Argon2Variant variant, std::uint32_t passes, std::uint32_t memoryKiB,
               std::string_view password, std::span<const std::uint8_t> salt,
               std::span<std::uint8_t> tag);
// Fills out with bytes from the system's strong random source; false when it has none.
bool StrongRandomBytes(std::span<std::uint8_t> out);
// Overwrites size bytes at data with zeros in a way the compiler may not leave out.
void SecureZero(void* data, std::size_t size);

} // namespace vunt
