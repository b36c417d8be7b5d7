// Exit passwords: argon2id hash strings from libsodium, and legacy plain texts compared in
// constant time.
#include "settings/Password.h"

#include <sodium.h>

#include <cstddef>
#include <string_view>

namespace vunt {
namespace {

constexpr const char* kHashPrefix = "$argon2";
static_assert(crypto_pwhash_OPSLIMIT_INTERACTIVE <= kMaxHashPasses &&
                  crypto_pwhash_MEMLIMIT_INTERACTIVE <= std::size_t{kMaxHashMemoryKiB} * 1024,
              "the setup dialog's own hashes must verify");

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The value of "name=digits" at the start of text, up to the next ',' or '$'; false when it is
// not that or exceeds limit.
bool ParameterWithin(std::string_view text, char name, unsigned long long limit) {
    if (text.size() < 3 || text[0] != name || text[1] != '=') return false;
    unsigned long long value = 0;
    std::size_t i = 2;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<unsigned long long>(text[i] - '0');
        if (value > limit) return false;
    }
    return i > 2 && (i == text.size() || text[i] == ',' || text[i] == '$');
}

} // namespace

bool HashCostWithinBounds(const std::string& stored) {
    std::size_t start = 0;
    for (const char* head : {"$argon2id$v=19$", "$argon2i$v=19$"}) {
        if (stored.rfind(head, 0) == 0) start = std::string_view(head).size();
    }
    if (start == 0) return false;
    const std::string_view params = std::string_view(stored).substr(start);
    const std::size_t t = params.find(",t="), p = params.find(",p=");
    return t != std::string_view::npos && p != std::string_view::npos &&
           ParameterWithin(params, 'm', kMaxHashMemoryKiB) &&
           ParameterWithin(params.substr(t + 1), 't', kMaxHashPasses) &&
           ParameterWithin(params.substr(p + 1), 'p', 1);
}

namespace {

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
    if (stored.size() >= crypto_pwhash_STRBYTES || !HashCostWithinBounds(stored) || !SodiumReady())
        return false;
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
}

void WipeText(std::string& text) {
    text.resize(text.capacity());
    sodium_memzero(text.data(), text.size());
    text.clear();
}

} // namespace vunt
