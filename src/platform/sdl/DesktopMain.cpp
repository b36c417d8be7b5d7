// Desktop runs: the SDL2 backend (being built).
#include "shell/Entry.h"

#include <string>

namespace vunt {

int RunDesktop(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return SaverEntry(line);
}

} // namespace vunt
