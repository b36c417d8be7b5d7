// The Argon2 primitive of the Windows build: libgcrypt's GCRY_KDF_ARGON2.
#include "settings/argon2/Argon2.h"

#include <gcrypt.h>

#include <cstdarg>
#include <cstdio>

namespace vunt {

namespace {

// libgcrypt's notes about its entropy sources ("you should run 'diskperf -y'") are not the
// saver's to print; its errors are.
void GcryptLog(void*, int level, const char* format, va_list arguments) {
    if (level >= GCRY_LOG_ERROR) std::vfprintf(stderr, format, arguments);
}

bool GcryptReady() {
    // The static runs the set-up once, even with several threads calling, and keeps its result, so
    // a failed set-up is not tried again. The log handler goes in first so that messages from the
    // set-up itself already pass through it.
    static const bool ready = [] {
        gcry_set_log_handler(GcryptLog, nullptr);
        if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        // Ends the initialisation, so settings such as the disabled secure memory have to come
        // before it.
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return ready;
}

} // namespace

bool Argon2Tag(Argon2Variant variant, std::uint32_t passes, std::uint32_t memoryKiB,
               std::string_view password, std::span<const std::uint8_t> salt,
               std::span<std::uint8_t> tag) {
    if (!GcryptReady()) return false;
    const int subalgo = variant == Argon2Variant::Id ? GCRY_KDF_ARGON2ID : GCRY_KDF_ARGON2I;
    // The order is fixed by libgcrypt: tag length, passes, memory in KiB, lanes.
    unsigned long params[4] = {static_cast<unsigned long>(tag.size()), passes, memoryKiB, 1};
    gcry_kdf_hd_t hd = nullptr;
    // The two null and zero pairs are the optional secret key and associated data, both unused.
    // When opening fails there is no handle to close.
    if (gcry_kdf_open(&hd, GCRY_KDF_ARGON2, subalgo, params, 4, password.data(), password.size(),
                      salt.data(), salt.size(), nullptr, 0, nullptr, 0) != 0)
        return false;
    // The null thread operations make the calling thread do the work. A failed compute skips the
    // final step, and the handle is closed either way.
    const bool ok =
        gcry_kdf_compute(hd, nullptr) == 0 && gcry_kdf_final(hd, tag.size(), tag.data()) == 0;
    gcry_kdf_close(hd);
    return ok;
}

bool StrongRandomBytes(std::span<std::uint8_t> out) {
    if (!GcryptReady()) return false;
    // This call reports no status, so only a failed set-up makes the function return false.
    gcry_randomize(out.data(), out.size(), GCRY_STRONG_RANDOM);
    return true;
}

void SecureZero(void* data, std::size_t size) {
    // Writes through a volatile pointer count as visible effects, so they stay even when the
    // memory is not read again.
    volatile auto* p = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

} // namespace vunt
