// Scratch folders for tests: one per running test and process, so parallel test runs never meet.
#pragma once

#include <filesystem>
#include <string>

namespace vunt {

// An empty folder in the temporary folder, named after prefix, the running test and this
// process; whatever was there before is removed first.
std::filesystem::path FreshTestFolder(const std::string& prefix);

} // namespace vunt
