// Quoting of trace values.
#include "common/Trace.h"

namespace vunt {

std::string TraceQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string MessageBoxTraceValue(const std::string& text, const std::string& caption) {
    return TraceQuoted(text) + " caption=" + TraceQuoted(caption);
}

} // namespace vunt
