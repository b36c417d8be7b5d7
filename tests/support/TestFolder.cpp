// Scratch folders named after the running test and the process; the test corpora's folder.
#include "support/TestFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vunt {

// Two calls with the same prefix inside one test name the same folder, and the second empties it.
std::filesystem::path FreshTestFolder(const std::string& prefix) {
    std::string name = prefix + "-" + std::to_string(getpid());
    // There is no test info outside a running test; the name is then just the prefix and the
    // process id.
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name += std::string("-") + info->test_suite_name() + "." + info->name();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path TestDataFolder() {
    const char* folder = std::getenv("VUNT_TESTDATA_DIR");
    // A variable that is set but empty counts as unset and falls back to the configured folder.
    return folder != nullptr && folder[0] != '\0' ? folder : VUNT_TESTDATA_DIR;
}

std::string MissingTestData(const std::filesystem::path& path) {
    return "no test corpus at " + path.string() +
           ": set VUNT_TESTDATA_DIR (environment or CMake option) to the test data folder";
}

} // namespace vunt
