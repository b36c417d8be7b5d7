// Mode selection from the command line (to be completed by the start-up sequence).
#include "shell/Entry.h"

namespace vunt {

int SaverEntry(const std::string& commandLine) {
    (void)commandLine;
    return 0;
}

} // namespace vunt
