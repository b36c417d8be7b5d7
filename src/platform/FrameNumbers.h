// The frame numbers a test names in VUNT_STOP_FRAMES, read alike by every desktop backend from
// its environment's narrow or wide text.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace vunt {

inline unsigned long LeadingNumber(const char* text, char** end) {
    return std::strtoul(text, end, 10);
}
inline unsigned long LeadingNumber(const wchar_t* text, wchar_t** end) {
    return std::wcstoul(text, end, 10);
}

// The numbers of a comma-separated list such as "60,255"; anything else in it is skipped.
template <typename Char> std::vector<std::uint32_t> FrameNumbers(const Char* list) {
    std::vector<std::uint32_t> out;
    for (const Char* p = list; *p != Char{0};) {
        Char* end = nullptr;
        const unsigned long n = LeadingNumber(p, &end);
        if (end == p) {
            ++p;
            continue;
        }
        out.push_back(static_cast<std::uint32_t>(n));
        p = end;
    }
    return out;
}

} // namespace vunt
