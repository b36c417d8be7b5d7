// Plug-ins in their helper process: every way a plug-in breaks its contract is its own failure,
// the plug-in and its folder must be the user's, and nothing that is not a regular file is used.
#include "backends/headless/HeadlessPlatform.h"
#include "backends/posix/PluginHelper.h"
#include "backends/posix/PosixPlatform.h"
#include "backends/posix/SafeFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace vunt {
namespace {

namespace fs = std::filesystem;

class TracingHost : public HeadlessPlatform {
  public:
    std::vector<std::string> events;
    void Trace(const std::string& key, const std::string& value) override {
        events.push_back(key + "=" + value);
    }
};

class PluginHelper : public ::testing::Test {
  protected:
    void SetUp() override {
        root = FreshTestFolder("vunt-helper");
        fs::create_directories(root / "plugins");
        fs::permissions(root / "plugins", fs::perms::owner_all);
        for (const char* name : {"hostile", "noexport"}) {
            fs::copy_file(fs::path(VUNT_BINARY_DIR) / "test-plugins" / (std::string(name) + ".spi"),
                          root / "plugins" / (std::string(name) + ".spi"));
        }
        hostile = (root / "plugins" / "hostile.spi").string();
        host.pluginTimeLimitMs = 400;
    }
    void TearDown() override { fs::remove_all(root); }

    std::string Picture(const std::string& text) {
        const fs::path path = root / "pic.tst";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path root;
    std::string hostile;
    TracingHost host;
};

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
        testing::internal::CaptureStdout();
        const auto start = std::chrono::steady_clock::now();
        const PluginReply reply = RunPluginCall(c.request, hostile, Picture(c.picture), 400);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the helper wrote to stdout";
        EXPECT_EQ(reply.outcome, c.outcome);
        EXPECT_EQ(reply.result, c.result);
        EXPECT_LT(took, std::chrono::seconds(3));
        if (c.outcome == PluginOutcome::Answered && c.result == 0 &&
            c.request == PluginRequest::GetPicture) {
            EXPECT_GE(reply.info.size(), 40u);
            EXPECT_GE(reply.bits.size(), 16u);
        } else {
            EXPECT_TRUE(reply.info.empty() && reply.bits.empty());
        }
    }
}

TEST_F(PluginHelper, BlocksComeBackAsLargeAsAllocatedNotAsClaimed) {
    const PluginReply reply =
        RunPluginCall(PluginRequest::GetPicture, hostile, Picture("HOSTILE decode huge"), 2000);
    ASSERT_EQ(reply.outcome, PluginOutcome::Answered);
    EXPECT_GE(reply.bits.size(), 16u);
    EXPECT_LT(reply.bits.size(), 64u) << "the header claims 256 MB";
    const PluginReply tiny =
        RunPluginCall(PluginRequest::GetPicture, hostile, Picture("HOSTILE decode tinyinfo"), 2000);
    ASSERT_EQ(tiny.outcome, PluginOutcome::Answered);
    EXPECT_LT(tiny.info.size(), 40u);
}

TEST_F(PluginHelper, OnlyRegularFilesAreLoadedOrHandedOver) {
    const std::string fifo = (root / "plugins" / "fifo.spi").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(root / "plugins" / "text.spi") << "not a shared object";
    const std::string picture = Picture("HOSTILE ask ok");
    EXPECT_EQ(RunPluginCall(PluginRequest::IsSupported, fifo, picture, 2000).outcome,
              PluginOutcome::NotLoaded);
    EXPECT_EQ(RunPluginCall(PluginRequest::IsSupported, (root / "plugins" / "text.spi").string(),
                            picture, 2000)
                  .outcome,
              PluginOutcome::NotLoaded);
    EXPECT_EQ(RunPluginCall(PluginRequest::IsSupported,
                            (root / "plugins" / "noexport.spi").string(), picture, 2000)
                  .outcome,
              PluginOutcome::NoExport);
    const std::string fifoPicture = (root / "pic.fifo").string();
    ASSERT_EQ(mkfifo(fifoPicture.c_str(), 0600), 0);
    const PluginReply reply = RunPluginCall(PluginRequest::IsSupported, hostile, fifoPicture, 2000);
    EXPECT_EQ(reply.outcome, PluginOutcome::Answered) << "the plug-in is handed no file";
    EXPECT_EQ(reply.result, 0);
}

TEST_F(PluginHelper, PluginsOthersMayWriteAreRefused) {
    const std::string picture = Picture("HOSTILE ask ok");
    EXPECT_EQ(host.PluginIsSupported(hostile, picture).result, 1);
    fs::permissions(root / "plugins", fs::perms::group_write, fs::perm_options::add);
    EXPECT_EQ(host.PluginIsSupported(hostile, picture).outcome, PluginOutcome::NotLoaded);
    fs::permissions(root / "plugins", fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(hostile, fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(host.PluginGetPicture(hostile, picture).outcome, PluginOutcome::NotLoaded);
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"plugin=refused:" + hostile, "plugin=refused:" + hostile}));
    fs::permissions(hostile, fs::perms::others_write, fs::perm_options::remove);
    EXPECT_EQ(host.PluginGetPicture(hostile, Picture("HOSTILE decode crash")).outcome,
              PluginOutcome::Broke);
    EXPECT_EQ(host.events.back(), "plugin=broke:" + hostile);
}

TEST_F(PluginHelper, APoliteEndStopsAHangingPluginAndStaysAskedFor) {
    InstallTerminationHandlers();
    while (TakeTerminationRequest()) {
    }
    std::raise(SIGTERM);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunPluginCall(PluginRequest::IsSupported, hostile, Picture("HOSTILE ask hang"), 60000)
                  .outcome,
              PluginOutcome::Broke);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(TakeTerminationRequest());
}

TEST_F(PluginHelper, CallsRunAheadWhileTheSaverGoesOn) {
    const fs::path good = root / "good.tst", hang = root / "hang.tst";
    std::ofstream(good) << "HOSTILE decode ok";
    std::ofstream(hang) << "HOSTILE decode hang";
    PluginCall decoding = StartPluginCall(PluginRequest::GetPicture, hostile, good.string(), 5000);
    PluginCall hanging = StartPluginCall(PluginRequest::GetPicture, hostile, hang.string(), 3000);
    while (!PluginCallReady(decoding)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(PluginCallReady(hanging)) << "the hanging plug-in answered";
    const PluginReply reply = FinishPluginCall(decoding);
    EXPECT_EQ(reply.outcome, PluginOutcome::Answered);
    EXPECT_GE(reply.bits.size(), 16u);
    EXPECT_EQ(FinishPluginCall(hanging).outcome, PluginOutcome::Broke);
    PluginCall missing = StartPluginCall(PluginRequest::GetPicture, (root / "none.spi").string(),
                                         good.string(), 300);
    EXPECT_TRUE(PluginCallReady(missing));
    EXPECT_EQ(FinishPluginCall(missing).outcome, PluginOutcome::NotLoaded);
}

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
        EXPECT_EQ(OwnerMayTrust(c.owner, c.mode, me), c.trusted) << c.owner << " " << c.mode;
    }
}

} // namespace
} // namespace vunt
