// A regular file whose read waits (the kernel log, /proc/kmsg, once it is drained) as the model,
// the click, the playlist and the text: the run goes on without it instead of waiting for ever.
#include "common/Trace.h"
#include "support/HeadlessRun.h"

#include <cerrno>
#include <fcntl.h>

namespace vunt {
namespace {

constexpr const char* kBlockingFile = "/proc/kmsg";

// Reads the kernel log until it is empty, so that a read which waits now waits; false when it
// cannot be read at all (it takes root, or CAP_SYSLOG).
bool DrainBlockingFile() {
    const int fd = open(kBlockingFile, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    }
    close(fd);
    return n < 0 && errno == EAGAIN;
}

class BlockingFileRun : public HeadlessRun {
  protected:
    // The headless run as HeadlessRun::Run makes it, ended by a KILL when it outlives the limit.
    int RunWithin(int seconds, const std::string& arguments, const std::string& script) {
        WriteText(root / "input.txt", script);
        const std::string command =
            "timeout -s KILL " + std::to_string(seconds) + " " + std::string(VUNT_BINARY_DIR) +
            "/vunt-screensaver --headless --home " + home.string() + " --input " +
            (root / "input.txt").string() + " --trace " + (root / "trace.txt").string() + " " +
            arguments + " 2>" + (root / "stderr.txt").string();
        const int status = std::system(command.c_str());
        Lines();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(BlockingFileRun, AReadThatWaitsIsAFailedRead) {
    if (!DrainBlockingFile())
        GTEST_SKIP() << kBlockingFile << " cannot be read here (it takes root): no regular file "
                     << "whose read waits";
    fs::create_directories(home);
    Settings s = DefaultSettings();
    s.OpeningCut = 1;
    s.PolygonFile = kBlockingFile;
    s.TouchSound = kBlockingFile;
    s.BackMusic = kBlockingFile;
    s.TEXT = kBlockingFile;
    WriteSettings(home, s);
    // 60 s is far beyond the second the run takes: only a read that waits reaches it.
    EXPECT_EQ(RunWithin(60, "--frames 400", "300 key X\n"), 0) << "the run was killed";
    EXPECT_EQ(ReadText(root / "stderr.txt"), "");
    EXPECT_NE(LineWith("music=open:" + TraceWord((home / "VuntScreenSaver.mid").string())), nullptr)
        << "the playlist that cannot be read gives the built-in music";
    for (const TraceLine& line : lines) {
        EXPECT_EQ(line.events.find("sound=load:"), std::string::npos) << "no click loaded";
        EXPECT_EQ(line.events.find("message="), std::string::npos)
            << "a failed read shows no message";
    }
    EXPECT_EQ(Marker().substr(0, 1), "B");
}

} // namespace
} // namespace vunt
