// Exit passwords: argon2id hash strings in libsodium's encoded form (made and read here, over the
// build's Argon2 primitive), and legacy plain texts compared in constant time.
#include "settings/Password.h"

#include "settings/argon2/Argon2.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vunt {
namespace {

constexpr const char* kHashPrefix = "$argon2";
// The form libsodium's crypto_pwhash_str writes: 16 bytes of salt, a 32-byte tag, and at most
// 127 characters in all (crypto_pwhash_STRBYTES - 1).
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kTagBytes = 32;
constexpr std::size_t kMaxHashStringBytes = 127;
constexpr std::size_t kMinTagBytes = 16, kMaxTagBytes = 64;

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

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard base64 without padding, as the encoded hash strings carry salt and tag.
std::string Base64(std::span<const std::uint8_t> bytes) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (std::uint8_t b : bytes) {
        bits = bits << 8 | b;
        count += 8;
        while (count >= 6) out += kBase64[(bits >> (count -= 6)) & 63];
    }
    if (count > 0) out += kBase64[(bits << (6 - count)) & 63];
    return out;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Unpadded base64 back to bytes; false for a foreign character, a length no encoding has, or
// stray bits in the last character (each byte string has exactly one encoding).
bool FromBase64(std::string_view text, std::vector<std::uint8_t>& out) {
    out.clear();
    if (text.size() % 4 == 1) return false;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = Base64Value(c);
        if (v < 0) return false;
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) out.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
    }
    return (bits & ((1u << count) - 1)) == 0;
}

// The digits of "name=digits" ending at stop, taken off the front of text.
bool TakeParameter(std::string_view& text, char name, char stop, std::uint32_t& value) {
    if (text.size() < 3 || text[0] != name || text[1] != '=') return false;
    std::size_t i = 2;
    std::uint64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && v <= 0xFFFFFFFFu; ++i)
        v = v * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (i == 2 || i >= text.size() || text[i] != stop || v > 0xFFFFFFFFu) return false;
    value = static_cast<std::uint32_t>(v);
    text.remove_prefix(i + 1);
    return true;
}

struct HashString {
    Argon2Variant variant = Argon2Variant::Id;
    std::uint32_t memoryKiB = 0, passes = 0, lanes = 0;
    std::vector<std::uint8_t> salt, tag;
};

// "$argon2id$v=19$m=M,t=T,p=P$SALT$TAG" (or $argon2i$) into its parts.
bool ParseHashString(std::string_view text, HashString& out) {
    if (text.rfind("$argon2id$v=19$", 0) == 0) {
        out.variant = Argon2Variant::Id;
        text.remove_prefix(15);
    } else if (text.rfind("$argon2i$v=19$", 0) == 0) {
        out.variant = Argon2Variant::I;
        text.remove_prefix(14);
    } else {
        return false;
    }
    if (!TakeParameter(text, 'm', ',', out.memoryKiB) ||
        !TakeParameter(text, 't', ',', out.passes) || !TakeParameter(text, 'p', '$', out.lanes))
        return false;
    const std::size_t dollar = text.find('$');
    return dollar != std::string_view::npos && FromBase64(text.substr(0, dollar), out.salt) &&
           FromBase64(text.substr(dollar + 1), out.tag) && out.tag.size() >= kMinTagBytes &&
           out.tag.size() <= kMaxTagBytes && !out.salt.empty();
}

bool BytesEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size()) return false;
    volatile std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference = difference | (a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

std::string HashPassword(const std::string& password) {
    if (password.empty()) return {};
    std::array<std::uint8_t, kSaltBytes> salt{};
    std::array<std::uint8_t, kTagBytes> tag{};
    if (!StrongRandomBytes(salt) ||
        !Argon2Tag(Argon2Variant::Id, kMaxHashPasses, kMaxHashMemoryKiB, password, salt, tag))
        return {};
    std::string hash = "$argon2id$v=19$m=" + std::to_string(kMaxHashMemoryKiB) +
                       ",t=" + std::to_string(kMaxHashPasses) + ",p=1$" + Base64(salt) + "$" +
                       Base64(tag);
    SecureZero(tag.data(), tag.size());
    return hash;
}

bool VerifyPassword(const std::string& stored, const std::string& typed) {
    if (!IsHashString(stored)) return PlainTextEqual(stored, typed);
    HashString hash;
    if (stored.size() > kMaxHashStringBytes || !HashCostWithinBounds(stored) ||
        !ParseHashString(stored, hash))
        return false;
    std::vector<std::uint8_t> tag(hash.tag.size());
    const bool match =
        Argon2Tag(hash.variant, hash.passes, hash.memoryKiB, typed, hash.salt, tag) &&
        BytesEqual(tag, hash.tag);
    SecureZero(tag.data(), tag.size());
    return match;
}

void WipeText(std::string& text) {
    text.resize(text.capacity());
    SecureZero(text.data(), text.size());
    text.clear();
}

} // namespace vunt
