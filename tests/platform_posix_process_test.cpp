// The shared process services: termination signals and the program folder rule.
#include "backends/posix/PosixPlatform.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace vunt {
namespace {

TEST(PosixProgramFolder, ConfigFolderFollowsXdgThenHome) {
    struct Case {
        const char *xdg, *home, *folder;
    };
    const Case cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg/vunt-screensaver"},
        {nullptr, "/home/u", "/home/u/.config/vunt-screensaver"},
        {"relative", "/home/u", "/home/u/.config/vunt-screensaver"},
        {"", nullptr, "/tmp/.config/vunt-screensaver"},
        {nullptr, "relative", "/tmp/.config/vunt-screensaver"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfigProgramFolder(c.xdg, c.home), c.folder) << (c.xdg ? c.xdg : "(null)");
}

TEST(PosixProgramFolder, ExplicitFolderIsMadeAbsoluteAndCreated) {
    const auto base = FreshTestFolder("vunt-home");
    EXPECT_EQ(PrepareProgramFolder((base / "a/b/").string()), (base / "a/b").string());
    EXPECT_TRUE(std::filesystem::is_directory(base / "a/b"));
    EXPECT_EQ(std::filesystem::status(base / "a").permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(PrepareProgramFolder("/proc/no/such/folder"), "");
    std::filesystem::remove_all(base);
}

TEST(PosixProgramFolder, InstalledCopyKeepsNothingBesideItself) {
    const auto base = FreshTestFolder("vunt-copy");
    EXPECT_TRUE(PortableCopyFolder(base.string()));
    std::ofstream(base / kInstalledCopyMark) << "installed\n";
    EXPECT_FALSE(PortableCopyFolder(base.string()));
    EXPECT_FALSE(PortableCopyFolder("/no/such/folder"));
    EXPECT_FALSE(PortableCopyFolder(""));
    std::filesystem::remove_all(base);
}

TEST(PosixTermination, EachSignalIsTakenOnce) {
    InstallTerminationHandlers();
    while (TakeTerminationRequest()) {
    }
    std::raise(SIGINT);
    EXPECT_TRUE(TakeTerminationRequest());
    EXPECT_FALSE(TakeTerminationRequest());
}

} // namespace
} // namespace vunt
