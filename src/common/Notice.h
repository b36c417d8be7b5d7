// A message for the user that a lower layer hands up to the shell, which shows it in a box.
#pragma once

#include <string>

namespace vunt {

// The box's text and caption, in the system's own words; empty text: nothing to say.
struct Notice {
    std::string text;
    std::string caption;
    bool operator==(const Notice&) const = default;
};

} // namespace vunt
