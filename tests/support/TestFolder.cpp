// Scratch folders named after the running test and the process.
#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace vunt {

std::filesystem::path FreshTestFolder(const std::string& prefix) {
    std::string name = prefix + "-" + std::to_string(getpid());
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name += std::string("-") + info->test_suite_name() + "." + info->name();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace vunt
