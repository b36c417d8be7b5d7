// Test plug-in that refuses with words: files starting "REASON " are accepted and then refused by
// GetPicture with the rest of their first line as the reason; every other file is refused by
// IsSupported with "not a REASON file".
#include "vunt/picture_plugin.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Reason;

// The file's first line after "REASON ", false when it does not start so.
bool ReadReason(FILE* file, std::string& out) {
    char line[4096] = {};
    if (file == nullptr || std::fgets(line, sizeof line, file) == nullptr ||
        std::strncmp(line, "REASON ", 7) != 0)
        return false;
    out = line + 7;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return true;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int IsSupported(const char* fileName, FILE* file) {
    (void)fileName;
    std::string ignored;
    Reason.clear();
    if (ReadReason(file, ignored)) return 1;
    Reason = "not a REASON file";
    return 0;
}

__attribute__((visibility("default"))) int GetPicture(const char* fileName, intptr_t offset,
                                                      unsigned int flag, void** info, void** bits,
                                                      VuntProgressFunction progress,
                                                      intptr_t userData) {
    (void)offset, (void)flag, (void)info, (void)bits, (void)progress, (void)userData;
    Reason.clear();
    FILE* file = std::fopen(fileName, "rb");
    const bool read = ReadReason(file, Reason);
    if (file != nullptr) std::fclose(file);
    return read ? VUNT_PICTURE_BROKEN_DATA : VUNT_PICTURE_READ_ERROR;
}

__attribute__((visibility("default"))) const char* VuntPictureRefusal(void) {
    return Reason.c_str();
}

} // extern "C"
