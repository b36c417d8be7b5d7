// The POSIX single-instance lock: one place per program folder, hosted copies sharing it, one
// copy a host window, the copies' record, and no lock files left behind.
#include "backends/headless/HeadlessPlatform.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/file.h>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;

class InstanceLock : public ::testing::Test {
  protected:
    void SetUp() override { folder = FreshTestFolder("vunt-instance"); }
    void TearDown() override {
        copies.clear();
        fs::remove_all(folder);
    }
    // A process's platform for the program folder, drawing into window (0: none).
    HeadlessPlatform& Copy(unsigned long window = 0) {
        copies.push_back(std::make_unique<HeadlessPlatform>());
        copies.back()->programFolder = folder.string();
        copies.back()->lockedWindow = window;
        return *copies.back();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path folder;
    std::vector<std::unique_ptr<HeadlessPlatform>> copies;
};

// One place for a program folder: a runtime folder that comes and goes does not move it.
TEST_F(InstanceLock, TheSamePlaceWhateverTheEnvironment) {
    const fs::path runtime = FreshTestFolder("vunt-instance-run");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    HeadlessPlatform& saver = Copy();
    ASSERT_TRUE(saver.AcquireInstanceLock());
    unsetenv("XDG_RUNTIME_DIR");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Copy().AcquireInstanceLock()); // a --set from cron or sudo
    EXPECT_NE(testing::internal::GetCapturedStderr().find("another copy is running"),
              std::string::npos);
    EXPECT_TRUE(fs::is_empty(runtime));
    EXPECT_EQ(Names(), std::vector<std::string>{"VuntScreenSaver.lock"});
    fs::remove_all(runtime);
}

TEST_F(InstanceLock, HostedCopiesShareItAndKeepOthersOut) {
    HeadlessPlatform& a = Copy(0x100);
    HeadlessPlatform& b = Copy(0x200);
    HeadlessPlatform& c = Copy(0x300);
    EXPECT_TRUE(a.AcquireSharedInstanceLock());
    EXPECT_TRUE(b.AcquireSharedInstanceLock());
    EXPECT_TRUE(c.AcquireSharedInstanceLock());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Copy().AcquireInstanceLock());            // setup, --set or a saver of its own
    EXPECT_FALSE(Copy(0x200).AcquireSharedInstanceLock()); // a second copy in one window
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("it draws into window 0x200"), std::string::npos) << error;
    a.ReleaseInstanceLock();
    b.ReleaseInstanceLock();
    c.ReleaseInstanceLock();
    HeadlessPlatform& alone = Copy();
    ASSERT_TRUE(alone.AcquireInstanceLock());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Copy(0x100).AcquireSharedInstanceLock()); // not beside a sole holder
    testing::internal::GetCapturedStderr();
    alone.ReleaseInstanceLock();
    EXPECT_TRUE(Copy(0x200).AcquireSharedInstanceLock()); // the window is free again
    EXPECT_EQ(Names(), std::vector<std::string>{"VuntScreenSaver.lock"});
}

// The record tells a copy whether others that joined run and keeps the count between copies;
// no copy enters while another is inside.
TEST_F(InstanceLock, TheCopiesRecordIsSharedAndEnteredOneAtATime) {
    HeadlessPlatform& a = Copy(1);
    HeadlessPlatform& b = Copy(2);
    ASSERT_TRUE(a.AcquireSharedInstanceLock());
    ASSERT_TRUE(b.AcquireSharedInstanceLock()); // b holds the lock but has not joined yet
    CopiesRecord record;
    ASSERT_TRUE(a.EnterCopiesRecord(record));
    EXPECT_FALSE(record.othersRunning);
    EXPECT_EQ(record.unended, 0u);
    record.unended = 70000;
    a.LeaveCopiesRecord(record, true);
    ASSERT_TRUE(b.EnterCopiesRecord(record));
    EXPECT_TRUE(record.othersRunning);
    EXPECT_EQ(record.unended, 70000u);
    CopiesRecord inside;
    a.copiesGateWaitMs = 50;
    EXPECT_FALSE(a.EnterCopiesRecord(inside)); // b is inside: a gives up after a while
    b.LeaveCopiesRecord(record, true);
    ASSERT_TRUE(a.EnterCopiesRecord(inside));
    EXPECT_TRUE(inside.othersRunning);
    a.LeaveCopiesRecord(inside, false);
    b.ReleaseInstanceLock(); // b is killed: its part of the lock goes with its process
    ASSERT_TRUE(a.EnterCopiesRecord(record));
    EXPECT_FALSE(record.othersRunning);
    EXPECT_EQ(record.unended, 70000u);
    a.LeaveCopiesRecord(record, false);
}

// The lock files of host windows that earlier versions left are removed; one a copy of such a
// version still holds stays.
TEST_F(InstanceLock, OldWindowLockFilesGo) {
    for (const char* name : {"VuntScreenSaver-window-0x400001.lock",
                             "VuntScreenSaver-window-0x600001.lock", "VuntScreenSaver.ini"})
        std::ofstream(folder / name) << "";
    std::FILE* held = std::fopen((folder / "VuntScreenSaver-window-0x600001.lock").c_str(), "r");
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(flock(fileno(held), LOCK_EX), 0);
    ASSERT_TRUE(Copy(7).AcquireSharedInstanceLock());
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VuntScreenSaver-window-0x600001.lock",
                                               "VuntScreenSaver.ini", "VuntScreenSaver.lock"}));
    std::fclose(held);
}

} // namespace
} // namespace vunt
