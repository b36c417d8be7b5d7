// Headless runs: option parsing and the virtual-clock backend (being built).
#include "shell/Entry.h"

namespace vunt {

int RunHeadless(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return SaverEntry("/s");
}

} // namespace vunt
