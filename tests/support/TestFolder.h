// Folders for tests: scratch folders, one per running test and process, so parallel test runs never
// meet; and the folder of the public test corpora.
#pragma once

#include <filesystem>
#include <string>

namespace vunt {

// An empty folder in the temporary folder, named after prefix, the running test and this
// process; whatever was there before is removed first.
std::filesystem::path FreshTestFolder(const std::string& prefix);

// The public test corpora: $VUNT_TESTDATA_DIR when set, else the folder the build was configured
// with (the CMake option VUNT_TESTDATA_DIR).
std::filesystem::path TestDataFolder();
// Why a corpus at path is missing and how to name it, for a test's skip message.
std::string MissingTestData(const std::filesystem::path& path);

} // namespace vunt
