// Plug-ins in their helper process: every way a plug-in breaks its contract is its own failure,
// the plug-in and its folder must be the user's, and nothing that is not a regular file is used.
#include "backends/headless/HeadlessPlatform.h"
#include "backends/posix/PluginHelper.h"
#include "backends/posix/PosixPlatform.h"
#include "backends/posix/SafeFiles.h"
#include "support/TestFolder.h"
#include "vunt/picture_plugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vunt {
namespace {

namespace fs = std::filesystem;

// Keeps each Trace call as "key=value" in call order, so a test can check that none was made.
class TracingHost : public HeadlessPlatform {
  public:
    std::vector<std::string> events;
    void Trace(const std::string& key, const std::string& value) override {
        events.push_back(key + "=" + value);
    }
};

// SetUp builds a fresh root with its own plugins folder and copies the built plug-ins into it, so
// a test may change modes or add files without touching the build output. Tests either call
// RunPluginCall with a limit of their own or go through host, whose limit is a field. The text of
// the picture file tells hostile.spi how to behave.
class PluginHelper : public ::testing::Test {
  protected:
    void SetUp() override {
        root = FreshTestFolder("vunt-helper");
        fs::create_directories(root / "plugins");
        // The mode is set outright because create_directories obeys the umask: with umask 002 the
        // folder would be 0775, and a group-writable folder is refused, so the tests that go
        // through host would fail.
        fs::permissions(root / "plugins", fs::perms::owner_all);
        for (const char* name : {"hostile", "noexport"}) {
            fs::copy_file(fs::path(VUNT_BINARY_DIR) / "test-plugins" / (std::string(name) + ".spi"),
                          root / "plugins" / (std::string(name) + ".spi"));
        }
        hostile = (root / "plugins" / "hostile.spi").string();
        host.pluginTimeLimitMs = 400;
    }
    void TearDown() override { fs::remove_all(root); }

    // The temporary stream is closed at the end of its statement, so the file is complete before
    // its path is returned. A second call with the same name overwrites the first picture; a test
    // that needs two at once must name them.
    std::string Picture(const std::string& text, const std::string& name = "pic.tst") {
        const fs::path path = root / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path root;
    std::string hostile;
    TracingHost host;
};

// A yes to IsSupported is 1, while a successful GetPicture is 0. A broken call also reports 0, so
// the result means something only after the outcome has been checked.
TEST_F(PluginHelper, EveryBrokenContractIsThePluginsFailure) {
    const struct {
        const char* picture;
        PluginRequest request;
        PluginOutcome outcome;
        int result;
    } cases[] = {
        {"HOSTILE ask ok", PluginRequest::IsSupported, PluginOutcome::Answered, 1},
        {"a text no plug-in knows", PluginRequest::IsSupported, PluginOutcome::Answered, 0},
        {"HOSTILE ask fclose", PluginRequest::IsSupported, PluginOutcome::Answered, 1},
        {"HOSTILE ask stdout", PluginRequest::IsSupported, PluginOutcome::Answered, 1},
        {"HOSTILE ask crash", PluginRequest::IsSupported, PluginOutcome::Broke, 0},
        {"HOSTILE ask abort", PluginRequest::IsSupported, PluginOutcome::Broke, 0},
        {"HOSTILE ask exit", PluginRequest::IsSupported, PluginOutcome::Broke, 0},
        {"HOSTILE ask hang", PluginRequest::IsSupported, PluginOutcome::Broke, 0},
        {"HOSTILE decode ok", PluginRequest::GetPicture, PluginOutcome::Answered, 0},
        {"HOSTILE decode crash", PluginRequest::GetPicture, PluginOutcome::Broke, 0},
        {"HOSTILE decode abort", PluginRequest::GetPicture, PluginOutcome::Broke, 0},
        {"HOSTILE decode exit", PluginRequest::GetPicture, PluginOutcome::Broke, 0},
        {"HOSTILE decode hang", PluginRequest::GetPicture, PluginOutcome::Broke, 0},
        {"nothing", PluginRequest::GetPicture, PluginOutcome::Answered, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        // The capture works on the file descriptor and not on std::cout, so it also sees what a
        // process started meanwhile writes to an inherited stdout.
        testing::internal::CaptureStdout();
        const auto start = std::chrono::steady_clock::now();
        const PluginReply reply = RunPluginCall(c.request, hostile, Picture(c.picture), 400);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the helper wrote to stdout";
        EXPECT_EQ(reply.outcome, c.outcome);
        EXPECT_EQ(reply.result, c.result);
        // A hang is cut off after the 400 ms passed above; the rest of the 3 s is room for
        // starting and ending a helper on a busy machine.
        EXPECT_LT(took, std::chrono::seconds(3));
        // Blocks may come only with a successful decode. A yes to IsSupported, a refusal such as
        // the result 2, and a broken call must leave both empty.
        if (c.outcome == PluginOutcome::Answered && c.result == 0 &&
            c.request == PluginRequest::GetPicture) {
            EXPECT_GE(reply.info.size(), 40u);
            EXPECT_GE(reply.bits.size(), 16u);
        } else {
            EXPECT_TRUE(reply.info.empty() && reply.bits.empty());
        }
    }
}

// The size of a block must not be taken from the picture header inside it: here the header claims
// 256 MB and fewer than 64 bytes come back.
TEST_F(PluginHelper, BlocksComeBackAsLargeAsAllocatedNotAsClaimed) {
    const PluginReply reply =
        RunPluginCall(PluginRequest::GetPicture, hostile, Picture("HOSTILE decode huge"), 2000);
    ASSERT_EQ(reply.outcome, PluginOutcome::Answered);
    EXPECT_GE(reply.bits.size(), 16u);
    EXPECT_LT(reply.bits.size(), 64u) << "the header claims 256 MB";
    const PluginReply tiny =
        RunPluginCall(PluginRequest::GetPicture, hostile, Picture("HOSTILE decode tinyinfo"), 2000);
    ASSERT_EQ(tiny.outcome, PluginOutcome::Answered);
    // An info block too short for a header still counts as Answered, so code that reads reply.info
    // has to check its size first.
    EXPECT_LT(tiny.info.size(), 40u);
}

TEST_F(PluginHelper, ARefusalComesBackInThePluginsWordsBoundedToWholeCharacters) {
    fs::copy_file(fs::path(VUNT_BINARY_DIR) / "test-plugins" / "reasons.spi",
                  root / "plugins" / "reasons.spi");
    const std::string reasons = (root / "plugins" / "reasons.spi").string();
    std::string accents;
    // Put after the single "a" in the table below, these characters start at odd offsets, so an
    // even bound falls in the middle of one. With a bound of 8, "a" and three characters make 7
    // bytes and the eighth would be half a character, hence the bound minus 2 bytes of accents.
    for (int i = 0; i < 300; ++i) accents += "\xC3\xA9"; // 600 bytes of two-byte characters
    const struct {
        std::string plugin, picture;
        PluginRequest request;
        int result;
        std::string refusal;
    } cases[] = {
        {reasons, "a text", PluginRequest::IsSupported, 0, "not a REASON file"},
        {reasons, "REASON why", PluginRequest::IsSupported, 1, ""},
        {reasons, "REASON progressive JPEG of 80 MP: over the 50 MP limit",
         PluginRequest::GetPicture, VUNT_PICTURE_BROKEN_DATA,
         "progressive JPEG of 80 MP: over the 50 MP limit"},
        {reasons, std::string("REASON ").append(1000, 'a'), PluginRequest::GetPicture,
         VUNT_PICTURE_BROKEN_DATA, std::string(kMaxPluginRefusalBytes, 'a')},
        {reasons, std::string("REASON a").append(accents), PluginRequest::GetPicture,
         VUNT_PICTURE_BROKEN_DATA, std::string("a").append(accents, 0, kMaxPluginRefusalBytes - 2)},
        {reasons, "REASON ", PluginRequest::GetPicture, VUNT_PICTURE_BROKEN_DATA, ""},
        // A plug-in without the export refuses without words.
        {hostile, "a text no plug-in knows", PluginRequest::IsSupported, 0, ""},
        {hostile, "nothing", PluginRequest::GetPicture, VUNT_PICTURE_UNKNOWN_FORMAT, ""},
    };
    for (const auto& c : cases) {
        // Cut to 40 bytes, since one of the pictures holds over a thousand.
        SCOPED_TRACE(c.picture.substr(0, 40));
        const PluginReply reply = RunPluginCall(c.request, c.plugin, Picture(c.picture), 2000);
        EXPECT_EQ(reply.outcome, PluginOutcome::Answered);
        EXPECT_EQ(reply.result, c.result);
        EXPECT_EQ(reply.refusal, c.refusal);
    }
}

TEST(PluginRefusal, TheBoundCutsAtTheStartOfACharacter) {
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    std::string longText;
    while (longText.size() < 600) longText += euro;
    const std::string cut = BoundedRefusal(longText.c_str());
    // Integer division rounds down to whole three-byte characters: a bound of 8 would give 8 / 3 *
    // 3 = 6 bytes, two characters.
    EXPECT_EQ(cut.size(), kMaxPluginRefusalBytes / 3 * 3);
    EXPECT_EQ(cut, longText.substr(0, cut.size()));
    // A null pointer gives an empty text, the same as a refusal without words.
    EXPECT_EQ(BoundedRefusal(nullptr), "");
    EXPECT_EQ(BoundedRefusal("short"), "short");
    // A text exactly as long as the bound comes back whole; cutting starts one byte later.
    const std::string exact(kMaxPluginRefusalBytes, 'x');
    EXPECT_EQ(BoundedRefusal(exact.c_str()), exact);
}

TEST_F(PluginHelper, OnlyRegularFilesAreLoadedOrHandedOver) {
    const std::string fifo = (root / "plugins" / "fifo.spi").string();
    // A plain open of a FIFO for reading blocks until someone opens it for writing, which nobody
    // does here. NotLoaded, and not Broke, shows that the call did not simply run into its time
    // limit.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(root / "plugins" / "text.spi") << "not a shared object";
    const std::string picture = Picture("HOSTILE ask ok");
    EXPECT_EQ(RunPluginCall(PluginRequest::IsSupported, fifo, picture, 2000).outcome,
              PluginOutcome::NotLoaded);
    EXPECT_EQ(RunPluginCall(PluginRequest::IsSupported, (root / "plugins" / "text.spi").string(),
                            picture, 2000)
                  .outcome,
              PluginOutcome::NotLoaded);
    // This one is a loadable object without the expected function, which is told apart from a file
    // that cannot be loaded at all.
    EXPECT_EQ(RunPluginCall(PluginRequest::IsSupported,
                            (root / "plugins" / "noexport.spi").string(), picture, 2000)
                  .outcome,
              PluginOutcome::NoExport);
    const std::string fifoPicture = (root / "pic.fifo").string();
    ASSERT_EQ(mkfifo(fifoPicture.c_str(), 0600), 0);
    // Unlike a bad plug-in file, a bad picture does not stop the call: the plug-in is still asked,
    // and says no.
    const PluginReply reply = RunPluginCall(PluginRequest::IsSupported, hostile, fifoPicture, 2000);
    EXPECT_EQ(reply.outcome, PluginOutcome::Answered) << "the plug-in is handed no file";
    EXPECT_EQ(reply.result, 0);
}

TEST_F(PluginHelper, PluginsOthersMayWriteAreRefused) {
    const std::string picture = Picture("HOSTILE ask ok");
    // The untouched plug-in is accepted first, so the refusals below can come only from the mode
    // bits changed in between.
    EXPECT_EQ(host.PluginIsSupported(hostile, picture).result, 1);
    // Whoever may write the folder can replace the file in it, so the folder's mode counts even
    // while the file's own mode is fine.
    fs::permissions(root / "plugins", fs::perms::group_write, fs::perm_options::add);
    EXPECT_EQ(host.PluginIsSupported(hostile, picture).outcome, PluginOutcome::Refused);
    // Back to 0700, so that the next refusal is due to the file's mode alone.
    fs::permissions(root / "plugins", fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(hostile, fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(host.PluginGetPicture(hostile, picture).outcome, PluginOutcome::Refused);
    fs::permissions(hostile, fs::perms::others_write, fs::perm_options::remove);
    const fs::path link = root / "plugins" / "link.spi";
    // The link points at the plug-in accepted above, so only its being a link can make the
    // difference.
    fs::create_symlink(hostile, link);
    EXPECT_EQ(host.PluginIsSupported(link.string(), picture).outcome, PluginOutcome::NotLoaded)
        << "a symlink is not followed";
    EXPECT_EQ(host.PluginGetPicture(hostile, Picture("HOSTILE decode crash")).outcome,
              PluginOutcome::Broke);
    EXPECT_TRUE(host.events.empty()) << "the platform traces nothing: the caller does";
}

TEST_F(PluginHelper, APoliteEndStopsAHangingPluginAndStaysAskedFor) {
    // The handlers must be in place before the raise, as an unhandled SIGTERM would end the test
    // program itself.
    InstallTerminationHandlers();
    // Requests left from earlier are used up first; one of them would otherwise satisfy the last
    // check of this test.
    while (TakeTerminationRequest()) {
    }
    // raise returns only after the handler has run, so the request is already pending when the
    // call starts.
    std::raise(SIGTERM);
    const auto start = std::chrono::steady_clock::now();
    // With a limit of 60 s, an end within 5 s can come only from the termination request.
    EXPECT_EQ(RunPluginCall(PluginRequest::IsSupported, hostile, Picture("HOSTILE ask hang"), 60000)
                  .outcome,
              PluginOutcome::Broke);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The call notices the request without taking it, so the program's own loop can still see it
    // and end.
    EXPECT_TRUE(TakeTerminationRequest());
}

TEST_F(PluginHelper, OneHelperServesCallAfterCallAndIsStartedAgainAfterABreak) {
    const std::string good = Picture("HOSTILE decode ok", "good.tst");
    // The limit is a parameter so that the hang below can be cut off after 300 ms while good
    // pictures keep 2 s.
    const auto decode = [&](const std::string& picture, std::uint32_t limit = 2000) {
        return RunPluginCall(PluginRequest::GetPicture, hostile, picture, limit).outcome;
    };
    ASSERT_EQ(decode(good), PluginOutcome::Answered);
    const int first = PluginHelperPid();
    ASSERT_GT(first, 0);
    for (int call = 0; call < 20; ++call) ASSERT_EQ(decode(good), PluginOutcome::Answered);
    EXPECT_EQ(PluginHelperPid(), first) << "every call is served by the one helper";
    // hostile.spi stays loaded (C++ unique symbols); the next plug-in is still itself.
    EXPECT_EQ(RunPluginCall(PluginRequest::IsSupported,
                            (root / "plugins" / "noexport.spi").string(), good, 2000)
                  .outcome,
              PluginOutcome::NoExport);
    EXPECT_EQ(PluginHelperPid(), first);
    for (const char* how : {"crash", "exit", "hang"}) {
        SCOPED_TRACE(how);
        const int before = PluginHelperPid();
        ASSERT_GT(before, 0);
        EXPECT_EQ(decode(Picture(std::string("HOSTILE decode ") + how), 300), PluginOutcome::Broke);
        EXPECT_EQ(PluginHelperPid(), -1) << "a broken helper is ended";
        // Signal 0 sends nothing and only asks whether the process exists. A dead child that
        // nobody has waited for still exists, so a failure here means that the helper was reaped
        // too.
        EXPECT_NE(kill(before, 0), 0) << "and gone";
        EXPECT_EQ(decode(good), PluginOutcome::Answered) << "a fresh helper serves the next call";
    }
    EndPluginHelper();
    EXPECT_EQ(PluginHelperPid(), -1);
}

// A plug-in's processes (a child, and a daemon in a session of its own holding the socket) end
// with its call, whether it answers, hangs or crashes; a good answer comes at once.
TEST_F(PluginHelper, NothingAPluginStartedOutlivesItsCall) {
    const struct {
        const char* how;
        PluginOutcome outcome;
    } cases[] = {
        {"spawn", PluginOutcome::Answered},
        {"spawnhang", PluginOutcome::Broke},
        {"spawncrash", PluginOutcome::Broke},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case has a picture name of its own, and with it its own .pids file, so pids from
        // the case before are not read again.
        const std::string picture = Picture(std::string("HOSTILE decode ") + c.how, c.how);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunPluginCall(PluginRequest::GetPicture, hostile, picture, 4000).outcome,
                  c.outcome);
        if (c.outcome == PluginOutcome::Answered) {
            // If the answer were held until the daemon closed the socket, the call would last
            // until its 4 s limit and miss this 3 s bound.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3))
                << "a daemon holding the socket held the answer";
        }
        std::ifstream pids(picture + ".pids");
        int count = 0;
        for (int pid; pids >> pid; ++count) EXPECT_NE(kill(pid, 0), 0) << pid << " lives on";
        // Without the count, a missing or empty .pids file would skip the loop and pass unnoticed.
        EXPECT_EQ(count, 2);
    }
}

TEST_F(PluginHelper, ACancelledWorkerEndsItsHangingCallAtOnce) {
    EndPluginHelper(); // the helper seen below is this call's
    host.pluginTimeLimitMs = 60000;
    const std::string picture = Picture("HOSTILE ask hang");
    // The worker writes reply through a reference, so it must outlive the job and may be read only
    // after Wait.
    PluginReply reply;
    // The qualified call takes PosixPlatform's own StartWorker even where a derived class
    // overrides it.
    std::unique_ptr<WorkerJob> job =
        host.PosixPlatform::StartWorker([&] { reply = host.PluginIsSupported(hostile, picture); });
    while (PluginHelperPid() < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A pid shows only that the helper has started; the pause gives the plug-in time to reach its
    // hang, so that Cancel meets a call in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    job->Cancel();
    job->Wait();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(reply.outcome, PluginOutcome::Broke);
    EXPECT_EQ(PluginHelperPid(), -1);
}

// Another user swaps his plug-in in and out of a folder anyone may write (1777), over and over,
// while the saver asks the plug-in there thousands of times: his code never runs.
TEST(PluginTrustRace, ASwappedInPluginOfAnotherUserNeverRuns) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a second user (nobody)";
    const uid_t other = 65534;
    char base[] = "/tmp/vunt-trust-race-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const fs::path folder = fs::path(base) / "shared";
    fs::create_directory(folder);
    // mkdtemp makes the folder 0700. With 0755 the other user can pass through to the shared
    // folder but cannot write here.
    ASSERT_EQ(chmod(base, 0755), 0);
    // chmod is not subject to the umask as create_directory is. The sticky bit lets a user rename
    // only files he owns, which is why the parked plug-in is given to him.
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    const fs::path parked = folder / "e.tmp", plugin = folder / "x.spi";
    fs::copy_file(fs::path(VUNT_BINARY_DIR) / "test-plugins" / "foreign.spi", parked);
    ASSERT_EQ(chown(parked.c_str(), other, other), 0);
    // The mark lies in base, which only root may write, so it can appear only if the foreign code
    // ran with root's rights and not as its owner.
    const fs::path mark = fs::path(base) / "foreign-code-ran";
    const fs::path picture = fs::path(base) / "pic.tst";
    std::ofstream(picture) << "any picture";
    setenv("VUNT_FOREIGN_MARK", mark.c_str(), 1);

    // Taken before the fork, so the child can tell when its parent has gone: getppid then gives
    // another pid and the swapping ends.
    const pid_t parent = getpid();
    const pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        // The groups go first, because changing them needs the rights that setresuid gives up.
        // Setting the real, effective and saved ids leaves no way back to root.
        if (setgroups(0, nullptr) != 0 || setresgid(other, other, other) != 0 ||
            setresuid(other, other, other) != 0)
            _exit(1);
        // x.spi exists only between the two renames, so the calls below meet it present, absent or
        // changing in mid-call.
        while (getppid() == parent) {
            rename(parked.c_str(), plugin.c_str());
            rename(plugin.c_str(), parked.c_str());
        }
        _exit(0);
    }
    HeadlessPlatform host;
    int answered = 0;
    for (int call = 0; call < 5000 && !fs::exists(mark); ++call)
        answered += host.PluginIsSupported(plugin.string(), picture.string()).outcome ==
                    PluginOutcome::Answered;
    kill(swapper, SIGKILL);
    int status = 0;
    // Reaped before the folder is removed, so nothing is renamed while remove_all walks it.
    waitpid(swapper, &status, 0);
    unsetenv("VUNT_FOREIGN_MARK");
    EXPECT_FALSE(fs::exists(mark)) << "the other user's constructor ran as us";
    EXPECT_EQ(answered, 0);
    // Killed by SIGKILL, the child has not exited in the sense of WIFEXITED. Exit code 1 means
    // that it never changed user, and then nothing was swapped and the checks above prove nothing.
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "could not become nobody";
    fs::remove_all(base);
}

// The owner must be the user himself or root, and neither group nor others may write: 0775 & 022
// is 020, so it fails. The sticky bit is no excuse for 01777, and another user's 0700 file fails
// because its owner can still change it.
TEST(PosixTrust, OwnerRule) {
    const uid_t me = 1000;
    const struct {
        uid_t owner;
        mode_t mode;
        bool trusted;
    } cases[] = {
        {me, 0755, true},  {me, 0700, true},  {0, 0755, true},     {me, 0775, false},
        {me, 0757, false}, {0, 01777, false}, {1001, 0755, false}, {1001, 0700, false},
    };
    for (const auto& c : cases) {
        // The mode is printed in decimal: 0755 shows as 493.
        EXPECT_EQ(OwnerMayTrust(c.owner, c.mode, me), c.trusted) << c.owner << " " << c.mode;
    }
}

} // namespace
} // namespace vunt
