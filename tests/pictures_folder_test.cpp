// Folder walks: listing order, the "." and ".." rule, wrap-around, counting and the fall-back
// folder.
#include "backends/headless/HeadlessPlatform.h"
#include "common/ProgramFolder.h"
#include "pictures/FolderScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vunt {
namespace {

namespace fs = std::filesystem;

// Builds small folder trees under a temporary root and checks what walking and counting their
// entries gives. SetUp makes "home" the program folder and installs the host, so it must run
// before any walk; TearDown takes both away again. The tests create entries with Folder, then pass
// its path to Walk, which collects successive results, or to CountFolderFiles. An empty string in
// the results means that no further entry was found.
class FolderWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ =
            fs::temp_directory_path() / ("vunt-folder-" + std::to_string(std::random_device{}()));
        fs::create_directories(root_ / "home");
        host_.programFolder = (root_ / "home").string();
        Program.Folder = host_.programFolder;
        SetHost(&host_);
        // Remembered so that TearDown can prove that no walk moved the process to another
        // directory.
        cwd_ = fs::current_path();
    }
    void TearDown() override {
        EXPECT_EQ(fs::current_path(), cwd_) << "a walk changed the current directory";
        SetHost(nullptr);
        ResetProgramFolder();
        fs::remove_all(root_);
    }
    // The name may hold a slash, and an existing folder just gains the files, which is how tests
    // fill "home".
    std::string Folder(const std::string& name, const std::vector<std::string>& files,
                       const std::vector<std::string>& folders = {}) {
        fs::path dir = root_ / name;
        fs::create_directories(dir);
        for (const std::string& f : files) std::ofstream(dir / f) << "x";
        for (const std::string& d : folders) fs::create_directories(dir / d);
        return dir.string();
    }
    std::vector<std::string> Walk(const std::string& folder, const std::string& pattern, bool wrap,
                                  int calls) {
        // One scan serves all calls, because the position in the listing lives in it; a fresh scan
        // for each call would return the first name again and again.
        FolderScan scan;
        std::vector<std::string> names;
        for (int i = 0; i < calls; ++i)
            names.push_back(NextFolderFile(scan, folder, pattern, wrap));
        return names;
    }

    fs::path root_, cwd_;
    HeadlessPlatform host_;
};

TEST_F(FolderWalk, WrapsAroundOrStopsForEver) {
    std::string dir = Folder("pics", {"b.bmp", "a.bmp"});
    EXPECT_EQ(Walk(dir, "*.*", true, 5),
              (std::vector<std::string>{"a.bmp", "b.bmp", "a.bmp", "b.bmp", "a.bmp"}));
    EXPECT_EQ(Walk(dir, "*.*", false, 4), (std::vector<std::string>{"a.bmp", "b.bmp", "", ""}));
}

TEST_F(FolderWalk, SortsWithoutRegardToCase) {
    std::string dir = Folder("mixed", {"b.png", "A.jpg", "c.BMP", "_x"});
    // Plain byte order would put "A.jpg" before "_x"; the underscore comes first only when letters
    // compare as lower case.
    EXPECT_EQ(Walk(dir, "*.*", false, 5),
              (std::vector<std::string>{"_x", "A.jpg", "b.png", "c.BMP", ""}));
}

TEST_F(FolderWalk, FirstCallSkipsFoldersLaterCallsReturnThem) {
    // "c-sub" sorts before "d.bmp" but is passed over by the first call, and the second call does
    // not go back to it.
    EXPECT_EQ(Walk(Folder("one", {"d.bmp"}, {"c-sub"}), "*.*", false, 2),
              (std::vector<std::string>{"d.bmp", ""}));
    EXPECT_EQ(Walk(Folder("two", {"a.bmp", "d.bmp"}, {"c-sub"}), "*.*", false, 4),
              (std::vector<std::string>{"a.bmp", "c-sub", "d.bmp", ""}));
}

TEST_F(FolderWalk, PatternsMatchCaseInsensitively) {
    // "spi" has no dot and so must not match "*.spi", although "*.*" accepts a name without one.
    std::string dir = Folder("plugins", {"b.SPI", "a.spi", "readme.txt", "spi"});
    EXPECT_EQ(Walk(dir, "*.spi", false, 3), (std::vector<std::string>{"a.spi", "b.SPI", ""}));
    EXPECT_TRUE(MatchesPattern("anything", "*.*"));
    EXPECT_TRUE(MatchesPattern("photo.jpeg", "p?oto.*"));
    EXPECT_FALSE(MatchesPattern("photo.jpeg", "*.jpg"));
}

TEST_F(FolderWalk, FolderWithOnlyDotsGivesNoneAlsoWhenWrapping) {
    EXPECT_EQ(Walk(Folder("empty", {}), "*.*", true, 3), (std::vector<std::string>{"", "", ""}));
}

TEST_F(FolderWalk, FolderThatCannotBeListedListsTheProgramFolder) {
    Folder("home", {"here.bmp"});
    EXPECT_EQ(Walk((root_ / "missing").string(), "*.*", false, 2),
              (std::vector<std::string>{"here.bmp", ""}));
    EXPECT_EQ(Walk("", "*.*", false, 1), (std::vector<std::string>{"here.bmp"}));
    EXPECT_EQ(CountFolderFiles((root_ / "missing").string(), "*.*"), 1);
}

TEST_F(FolderWalk, RelativeFolderResolvesInProgramFolder) {
    Folder("home/pics", {"p.bmp"});
    EXPECT_EQ(Walk("pics", "*.*", false, 1), (std::vector<std::string>{"p.bmp"}));
}

TEST_F(FolderWalk, CountsEntriesButNotTheDotPair) {
    // The subfolder counts too, so this gives 2, even though a walk would not return it first.
    EXPECT_EQ(CountFolderFiles(Folder("c1", {"a.bmp"}, {"sub"}), "*.*"), 2);
    EXPECT_EQ(CountFolderFiles(Folder("c2", {}), "*.*"), 0);
    EXPECT_EQ(CountFolderFiles(Folder("c3", {"a.spi", "b.txt"}), "*.spi"), 1);
}

TEST_F(FolderWalk, RestartHoldsOneListingAndUpdatesTheListingRecord) {
    std::string dir = Folder("wrap", {"only.bmp"});
    FolderScan scan;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(NextFolderFile(scan, dir, "*.*", true), "only.bmp");
        EXPECT_EQ(ListingRecord.name, "only.bmp");
    }
    // The one file plus "." and ".." make three; restarts that appended instead of replacing would
    // have grown this over the 50 calls.
    EXPECT_EQ(scan.entries.size(), 3u);
    CloseFolderScan(scan);
    EXPECT_FALSE(scan.open);
}

} // namespace
} // namespace vunt
