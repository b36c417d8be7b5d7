// The safe file services: reads only of regular files and never waiting, writes that never follow
// a symlink, whole files replaced by rename, bounded whole-file reads.
#include "backends/posix/SafeFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace vunt {
namespace {

namespace fs = std::filesystem;

// Exercises the file helpers on a small folder holding one entry of each awkward kind. The fixture
// builds that folder afresh for each test, and the tests call a helper by path and then look at
// the disk through Contents and std::filesystem. The victim behind the symlink is the witness: its
// text must stay the same whatever is written through the link's name.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SafeFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        root = FreshTestFolder("vunt-safe");
        // The unnamed stream is destroyed at the end of the statement, so the ten bytes are on
        // disk before a test reads them.
        std::ofstream(root / "file") << "0123456789";
        std::ofstream(root / "victim") << "VICTIM";
        fs::create_directories(root / "folder");
        fs::create_symlink(root / "victim", root / "link");
        ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string At(const char* name) const { return (root / name).string(); }
    fs::path root;
};

TEST_F(SafeFiles, OnlyRegularFilesAreOpenedAndNothingWaits) {
    // Reading does follow a symlink to a regular file, unlike the writes below.
    const struct {
        const char* name;
        bool opens;
    } cases[] = {
        {"file", true}, {"link", true}, {"folder", false}, {"fifo", false}, {"missing", false}};
    for (const auto& c : cases) {
        // A plain blocking open of a fifo without a writer would hang here.
        std::FILE* file = OpenRegularStream(At(c.name));
        EXPECT_EQ(file != nullptr, c.opens) << c.name;
        if (file != nullptr) std::fclose(file);
    }
    std::FILE* device = OpenRegularStream("/dev/zero");
    EXPECT_EQ(device, nullptr);
}

TEST_F(SafeFiles, WritesAtTheStartNeverFollowASymlink) {
    // Two bytes are overwritten in place and the other eight stay, so the file is not truncated.
    EXPECT_TRUE(WriteRegularFileStart(At("file"), "AB", 2));
    EXPECT_EQ(Contents(root / "file"), "AB23456789");
    for (const char* name : {"link", "fifo", "folder", "missing"})
        EXPECT_FALSE(WriteRegularFileStart(At(name), "AB", 2)) << name;
    EXPECT_EQ(Contents(root / "victim"), "VICTIM");
    EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_F(SafeFiles, AReplacedFileIsWholeAndTakesTheSymlinksPlace) {
    // A rename replaces the directory entry itself, so the link goes and its target is untouched.
    EXPECT_TRUE(ReplaceWholeFile(At("link"), "new", 3, 0600));
    EXPECT_FALSE(fs::is_symlink(root / "link"));
    EXPECT_EQ(Contents(root / "link"), "new");
    EXPECT_EQ(Contents(root / "victim"), "VICTIM");
    EXPECT_EQ(fs::status(root / "link").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(ReplaceWholeFile(At("fresh"), "", 0, 0644));
    EXPECT_EQ(fs::file_size(root / "fresh"), 0u);
    EXPECT_FALSE(ReplaceWholeFile(At("folder"), "x", 1, 0644)) << "a folder is not replaced";
    EXPECT_FALSE(ReplaceWholeFile((root / "none/x").string(), "x", 1, 0644));
    // Five entries come from SetUp and "fresh" is the sixth; the link was replaced, not added.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root)) ++entries;
    EXPECT_EQ(entries, 6) << "a temporary file was left behind";
}

TEST_F(SafeFiles, WholeReadsAreBounded) {
    std::string out;
    // The limit is inclusive: ten bytes fit a limit of 10 and fail with 9.
    EXPECT_EQ(ReadRegularFile(At("file"), 10, out), FileRead::Ok);
    EXPECT_EQ(out, "0123456789");
    EXPECT_EQ(ReadRegularFile(At("file"), 9, out), FileRead::TooLarge);
    // The buffer still held the ten digits of the call before, so a failed read must clear it.
    EXPECT_EQ(out, "");
    EXPECT_EQ(ReadRegularFile(At("fifo"), 10, out), FileRead::NotRegular);
    EXPECT_EQ(ReadRegularFile("/dev/zero", 10, out), FileRead::NotRegular);
}

} // namespace
} // namespace vunt
