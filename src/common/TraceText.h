// The escape of traced values: one event stays one token of one trace line, whatever it carries.
//
// A word (TraceWord) keeps the bytes '!' to '~' except '"' and '\'; every other byte, the space
// included, is written \xHH (two upper-case hex digits). A quoted text (TraceQuoted) is written in
// double quotes; inside them '"' and '\' are written \" and \\, spaces stay, and every byte outside
// ' ' to '~' is written \xHH. UnescapeTrace reads either form back.
#pragma once

#include <string>

namespace vunt {

namespace trace_text {

inline void AppendHex(std::string& out, unsigned char c) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace trace_text

inline std::string TraceWord(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c > ' ' && c <= '~' && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            trace_text::AppendHex(out, c);
        }
    }
    return out;
}

inline std::string TraceQuoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= ' ' && c <= '~') {
            out += static_cast<char>(c);
        } else {
            trace_text::AppendHex(out, c);
        }
    }
    return out + "\"";
}

// The text of a traced word or quoted text; false when value is neither.
inline bool UnescapeTrace(const std::string& value, std::string& text) {
    text.clear();
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    const std::size_t begin = quoted ? 1 : 0, end = quoted ? value.size() - 1 : value.size();
    for (std::size_t i = begin; i < end; ++i) {
        const char c = value[i];
        if (c == '"' || (!quoted && c == ' ')) return false;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (i + 1 >= end) return false;
        const char next = value[++i];
        if (quoted && (next == '"' || next == '\\')) {
            text += next;
            continue;
        }
        if (next != 'x' || i + 2 >= end) return false;
        const int high = trace_text::HexValue(value[i + 1]), low = trace_text::HexValue(value[i + 2]);
        if (high < 0 || low < 0) return false;
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

} // namespace vunt
