// The program's 8-bit text (the ANSI code page) at the wide Win32 API, and back.
#pragma once

#include <string>

namespace vunt {

// ANSI code page bytes as UTF-16 (MultiByteToWideChar with CP_ACP).
std::wstring WideFromAnsi(const std::string& text);
// UTF-16 as ANSI code page bytes; characters the code page lacks become '?', as the system's
// own A functions give them.
std::string AnsiFromWide(const std::wstring& text);
// UTF-8 (the trace, the core's rendered texts) as UTF-16.
std::wstring WideFromUtf8(const std::string& text);
// ANSI code page bytes as UTF-8 (the paths the plug-in helpers take).
std::string Utf8FromAnsi(const std::string& text);

} // namespace vunt
