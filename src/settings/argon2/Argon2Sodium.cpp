// The Argon2 primitive of the Linux build: libsodium's crypto_pwhash.
#include "settings/argon2/Argon2.h"

#include <sodium.h>

namespace vunt {

namespace {

// Computes Argon2 tags, draws random bytes and wipes memory through libsodium. Tags and random
// bytes first pass through SodiumReady, whose static result means the library is initialised once
// and a failure is remembered; wiping does without it.
bool SodiumReady() {
    // sodium_init gives 0 the first time, 1 when already initialised and -1 on failure, hence the
    // test for 0 or more.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

bool Argon2Tag(Argon2Variant variant, std::uint32_t passes, std::uint32_t memoryKiB,
               std::string_view password, std::span<const std::uint8_t> salt,
               std::span<std::uint8_t> tag) {
    // crypto_pwhash takes salts of exactly crypto_pwhash_SALTBYTES.
    if (!SodiumReady() || salt.size() != crypto_pwhash_SALTBYTES) return false;
    const int algorithm =
        variant == Argon2Variant::Id ? crypto_pwhash_ALG_ARGON2ID13 : crypto_pwhash_ALG_ARGON2I13;
    // libsodium wants the memory in bytes: 65536 KiB becomes 67108864. Widening to std::size_t
    // before multiplying keeps 4194304 KiB and more from wrapping in 32 bits on a 64-bit build.
    return crypto_pwhash(tag.data(), tag.size(), password.data(), password.size(), salt.data(),
                         passes, std::size_t{memoryKiB} * 1024, algorithm) == 0;
}

bool StrongRandomBytes(std::span<std::uint8_t> out) {
    if (!SodiumReady()) return false;
    randombytes_buf(out.data(), out.size());
    return true;
}

void SecureZero(void* data, std::size_t size) {
    sodium_memzero(data, size);
}

} // namespace vunt
