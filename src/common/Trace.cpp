// The escape of traced values: words, quoted texts, and reading them back.
#include "common/Trace.h"

namespace vunt {
namespace {

void AppendHex(std::string& out, unsigned char c) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    // High four bits first: the byte 0xE9 splits into 14 and 9 and is written \xE9.
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Lower-case digits are read too, although AppendHex writes only upper case.
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte an escape at value[i] (its backslash) stands for, with i moved to its last character;
// -1 when it is no escape of the form.
int Unescape(const std::string& value, std::size_t& i, std::size_t end, bool quoted) {
    // For quoted text, end is the closing quote's index, so a backslash right before that quote
    // has no partner and is refused.
    if (i + 1 >= end) return -1;
    const char next = value[i + 1];
    if (quoted && (next == '"' || next == '\\')) {
        ++i;
        return static_cast<unsigned char>(next);
    }
    if (next != 'x' || i + 3 >= end) return -1;
    const int high = HexValue(value[i + 2]), low = HexValue(value[i + 3]);
    if (high < 0 || low < 0) return -1;
    i += 3;
    return high * 16 + low;
}

} // namespace

std::string TraceWord(const std::string& text) {
    std::string out;
    // Taken as unsigned, bytes above 127 compare greater than '~' and give AppendHex a valid table
    // index.
    for (unsigned char c : text) {
        if (c > ' ' && c <= '~' && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            AppendHex(out, c);
        }
    }
    return out;
}

std::string TraceQuoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        // Tested before the printable range, which contains both characters and would let them
        // through unescaped.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= ' ' && c <= '~') {
            out += static_cast<char>(c);
        } else {
            AppendHex(out, c);
        }
    }
    return out + "\"";
}

bool UnescapeTrace(const std::string& value, std::string& text) {
    text.clear();
    // The size test keeps a lone quote from serving as both opening and closing one; it is then
    // read as a word and refused.
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    const std::size_t begin = quoted ? 1 : 0, end = quoted ? value.size() - 1 : value.size();
    for (std::size_t i = begin; i < end; ++i) {
        const char c = value[i];
        if (c == '"' || (!quoted && c == ' ')) return false;
        if (c != '\\') {
            text += c;
            continue;
        }
        const int byte = Unescape(value, i, end, quoted);
        // After a failure text still holds what was decoded so far, so only the return value tells
        // whether it is complete.
        if (byte < 0) return false;
        text += static_cast<char>(byte);
    }
    return true;
}

std::string MessageBoxTraceValue(const std::string& text, const std::string& caption) {
    // The two texts have to be unescaped separately: given the whole value, UnescapeTrace stops at
    // the first text's closing quote and returns false.
    return TraceQuoted(text) + " caption=" + TraceQuoted(caption);
}

} // namespace vunt
