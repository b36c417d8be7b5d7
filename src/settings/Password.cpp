// Exit passwords: argon2id hash strings from libsodium, and legacy plain texts compared in
// constant time.
#include "settings/Password.h"

#include <sodium.h>

#include <cstddef>

namespace vunt {
namespace {

constexpr const char* kHashPrefix = "$argon2";

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Every byte position of the longer text is compared, so the time taken does not tell where
// the first difference is.
bool PlainTextEqual(const std::string& stored, const std::string& typed) {
    const std::size_t length = stored.size() > typed.size() ? stored.size() : typed.size();
    volatile unsigned char difference = stored.size() != typed.size() ? 1 : 0;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char a = i < stored.size() ? static_cast<unsigned char>(stored[i]) : 0;
        const unsigned char b = i < typed.size() ? static_cast<unsigned char>(typed[i]) : 0;
        difference = difference | static_cast<unsigned char>(a ^ b);
    }
    return difference == 0;
}

} // namespace

bool IsHashString(const std::string& stored) {
    return stored.rfind(kHashPrefix, 0) == 0;
}

std::string HashPassword(const std::string& password) {
    if (password.empty() || !SodiumReady()) return {};
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return {};
    }
    return hash;
}

bool VerifyPassword(const std::string& stored, const std::string& typed) {
    if (!IsHashString(stored)) return PlainTextEqual(stored, typed);
    if (stored.size() >= crypto_pwhash_STRBYTES || !SodiumReady()) return false;
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
}

} // namespace vunt
