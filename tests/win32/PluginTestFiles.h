// What the Windows plug-in helper tests share: the folder they run from and its files, the
// little-endian fields of a DIB or PE file, and the helpers' outcomes by name.
#pragma once

#include "backends/win32/PluginHost.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <windows.h>

namespace vunt {

// The folder of the test program, which holds the helpers, plug-ins and pictures it uses.
inline std::string Folder;

inline std::string ExecutableFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/"));
}

inline std::string InFolder(const std::string& name) {
    return Folder + "\\" + name;
}

inline std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

inline const char* Name(PluginOutcome outcome) {
    switch (outcome) {
    case PluginOutcome::Answered:
        return "Answered";
    case PluginOutcome::NotLoaded:
        return "NotLoaded";
    case PluginOutcome::Refused:
        return "Refused";
    case PluginOutcome::NoExport:
        return "NoExport";
    case PluginOutcome::Broke:
        return "Broke";
    }
    return "?";
}

} // namespace vunt
