// libFuzzer target for the trace escape: any bytes as a traced value come out as one token of
// printable bytes and read back unchanged.
#include "common/Trace.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string word = vunt::TraceWord(text);
    const std::string quoted = vunt::TraceQuoted(text);
    for (unsigned char c : word) {
        if (c <= ' ' || c > '~' || c == '"') __builtin_trap();
    }
    for (unsigned char c : quoted) {
        if (c < ' ' || c > '~') __builtin_trap();
    }
    std::string back;
    if (!vunt::UnescapeTrace(word, back) || back != text) __builtin_trap();
    if (!vunt::UnescapeTrace(quoted, back) || back != text) __builtin_trap();
    vunt::UnescapeTrace(text, back);
    return 0;
}
