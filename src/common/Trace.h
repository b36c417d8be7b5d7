// The escape of traced values: one event stays one token of one trace line, whatever it carries.
//
// A word (TraceWord) keeps the bytes '!' to '~' except '"' and '\'; every other byte, the space
// included, is written \xHH (two upper-case hex digits). A quoted text (TraceQuoted) is written in
// double quotes; inside them '"' and '\' are written \" and \\, spaces stay, and every byte outside
// ' ' to '~' is written \xHH. UnescapeTrace reads either form back.
#pragma once

#include <string>

namespace vunt {

// A name or a path as one traced word.
std::string TraceWord(const std::string& text);
// A text in double quotes.
std::string TraceQuoted(const std::string& text);
// The text of a traced word or quoted text; false when value is neither.
bool UnescapeTrace(const std::string& value, std::string& text);
// The trace value of a message box: "TEXT" caption="CAPTION".
std::string MessageBoxTraceValue(const std::string& text, const std::string& caption);

} // namespace vunt
