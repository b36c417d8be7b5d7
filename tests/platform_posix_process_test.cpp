// The shared process services: termination signals and the program folder rule.
#include "backends/posix/PosixPlatform.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace vunt {
namespace {

// Checks how the program folder is chosen, created and vetted, and how termination signals are
// collected. The choice is tested with plain strings, while creation and vetting work on real
// folders made for the test and removed again. PrepareProgramFolder reports failure by an empty
// path plus a text in problem, so the tests look at both. The signal test changes handlers for the
// whole process.
TEST(PosixProgramFolder, ConfigFolderFollowsXdgThenHomeThenThePasswordDatabase) {
    struct Case {
        const char *xdg, *home, *passwd, *folder;
    };
    // An empty or relative value counts as not set and the next source is tried. XDG's folder is
    // used directly, the two homes get .config in between, and with no usable source the result is
    // empty.
    const Case cases[] = {
        {"/x/cfg", "/home/u", "/home/pw", "/x/cfg/vunt-screensaver"},
        {nullptr, "/home/u", "/home/pw", "/home/u/.config/vunt-screensaver"},
        {"relative", "/home/u", "/home/pw", "/home/u/.config/vunt-screensaver"},
        {"", nullptr, "/home/pw", "/home/pw/.config/vunt-screensaver"},
        {nullptr, "relative", "/home/pw", "/home/pw/.config/vunt-screensaver"},
        {nullptr, nullptr, "", ""},
        {nullptr, nullptr, "relative", ""},
    };
    for (const Case& c : cases) {
        // The null checks are needed because streaming a null char pointer is undefined.
        EXPECT_EQ(ConfigProgramFolder(c.xdg, c.home, c.passwd), c.folder)
            << (c.xdg ? c.xdg : "(null)") << " " << (c.home ? c.home : "(null)");
    }
    EXPECT_EQ(PasswordDatabaseHome().substr(0, 1), "/");
}

TEST(PosixProgramFolder, ExplicitFolderIsMadeAbsoluteAndCreated) {
    const auto base = FreshTestFolder("vunt-home");
    std::string problem;
    // The trailing slash is dropped, so the same folder does not end up with two spellings.
    EXPECT_EQ(PrepareProgramFolder((base / "a/b/").string(), problem), (base / "a/b").string());
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(std::filesystem::is_directory(base / "a/b"));
    // The parent made on the way is private to the owner too, not just the last folder.
    EXPECT_EQ(std::filesystem::status(base / "a").permissions(), std::filesystem::perms::owner_all);
    // Folders cannot be made under /proc, even by root, so this fails whoever runs the test.
    EXPECT_EQ(PrepareProgramFolder("/proc/no/such/folder", problem), "");
    EXPECT_EQ(problem, "cannot make the program folder /proc/no/such/folder");
    std::filesystem::remove_all(base);
}

TEST(PosixProgramFolder, InstalledCopyKeepsNothingBesideItself) {
    const auto base = FreshTestFolder("vunt-copy");
    EXPECT_TRUE(PortableCopyFolder(base.string()));
    // The mark file alone turns the answer from true to false; nothing else in the folder changes.
    std::ofstream(base / kInstalledCopyMark) << "installed\n";
    EXPECT_FALSE(PortableCopyFolder(base.string()));
    EXPECT_FALSE(PortableCopyFolder("/no/such/folder"));
    EXPECT_FALSE(PortableCopyFolder(""));
    std::filesystem::remove_all(base);
}

TEST(PosixProgramFolder, AFolderOthersMayWriteIsRefusedWithOneLine) {
    const auto base = FreshTestFolder("vunt-loose");
    namespace fs = std::filesystem;
    // Reading by the group is accepted, writing is not: 0700 plus group write gives the 0720 in
    // the message. The sticky bit does not help.
    const struct {
        fs::perms mode;
        const char* problem;
    } cases[] = {
        {fs::perms::owner_all, ""},
        {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, ""},
        {fs::perms::owner_all | fs::perms::group_write, "may be written by others (mode 0720)"},
        {fs::perms::all, "may be written by others (mode 0777)"},
        {fs::perms::all | fs::perms::sticky_bit, "may be written by others (mode 1777)"},
    };
    for (const auto& c : cases) {
        fs::permissions(base, c.mode);
        std::string problem;
        const std::string folder = PrepareProgramFolder(base.string(), problem);
        // An empty problem in the table marks a mode that is accepted.
        if (std::string(c.problem).empty()) {
            EXPECT_EQ(folder, base.string());
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_EQ(folder, "");
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
            EXPECT_EQ(problem.find('\n'), std::string::npos);
        }
    }
    fs::permissions(base, fs::perms::owner_all);
    fs::remove_all(base);
}

TEST(PosixTermination, EachSignalIsTakenOnce) {
    // Must come before the raises, since the default action of these signals would end the test
    // program.
    InstallTerminationHandlers();
    while (TakeTerminationRequest()) {
    }
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        std::raise(sig);
        // Only looks: the request is still there to be taken on the next line, and just once.
        EXPECT_TRUE(TerminationPending());
        EXPECT_TRUE(TakeTerminationRequest()) << sig;
        EXPECT_FALSE(TakeTerminationRequest());
    }
}

} // namespace
} // namespace vunt
