// Trace values that stay one token: quoted texts, and the message-box event's value.
#pragma once

#include <string>

namespace vunt {

// text in double quotes, its quotes and backslashes escaped with a backslash.
std::string TraceQuoted(const std::string& text);
// The trace value of a message box: "TEXT" caption="CAPTION".
std::string MessageBoxTraceValue(const std::string& text, const std::string& caption);

} // namespace vunt
