// Drives the plug-in helpers under Windows (Wine): every way a plug-in DLL breaks its contract ends
// the call safely, for 32-bit and 64-bit DLLs.
//
// Run from a folder that holds this program, both helpers and the plug-ins (hostile32.spi,
// hostile64.spi, noexport32.spi, noexport64.spi). Prints each failed check and ends with exit
// code 1 when there was one.
#include "PluginTestFiles.h"
#include "TestCheck.h"
#include "backends/win32/PluginHost.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <windows.h>

namespace vunt {
namespace {

// Each test writes a small picture file whose text tells the plug-in, or the fake helper, how to
// behave, runs a call through the plug-in host and compares outcome, result and returned blocks
// with what is expected. Run makes a call and waits for it, while the last two tests start calls
// and finish them separately. Folder must be set before any of this, and the helper folder, stop
// check and cancel flag are shared settings that a test puts back before the next one runs. Failed
// checks are counted and the tests go on.
std::string Write(const std::string& name, const std::string& text) {
    const std::string path = InFolder(name);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // plug-in reads it; an earlier file of that name is replaced.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Only the plug-in's name is put into the test folder. The picture path goes through as given,
// which lets a test pass a relative path or a folder.
PluginReply Run(PluginRequest request, const std::string& plugin, const std::string& picture,
                std::uint32_t limitMs = 5000) {
    return RunPluginCall(request, InFolder(plugin), picture, limitMs);
}

// Runs one plug-in through a table of good and bad behaviours, and expects a bad one to cost no
// more than its own call: the next row uses the same DLL again.
void HostileCasesEndSafely(const std::string& width) {
    const std::string hostile = "hostile" + width + ".spi";
    // The result is the plug-in's own answer, and its meaning depends on the request: IsSupported
    // gives 1 for a picture it takes, while GetPicture gives 0 for success. A broken call is
    // expected to carry result 0, so the outcome has to be looked at first.
    const struct {
        const char* picture;
        PluginRequest request;
        PluginOutcome outcome;
        int result;
    } cases[] = {
        {"HOSTILE ask ok", PluginRequest::IsSupported, PluginOutcome::Answered, 1},
        {"a text no plug-in knows", PluginRequest::IsSupported, PluginOutcome::Answered, 0},
        {"HOSTILE ask close", PluginRequest::IsSupported, PluginOutcome::Answered, 1},
        {"HOSTILE ask stdout", PluginRequest::IsSupported, PluginOutcome::Answered, 1},
        {"HOSTILE ask crash", PluginRequest::IsSupported, PluginOutcome::Broke, 0},
        {"HOSTILE ask abort", PluginRequest::IsSupported, PluginOutcome::Broke, 0},
        {"HOSTILE ask exit", PluginRequest::IsSupported, PluginOutcome::Broke, 0},
        {"HOSTILE ask hang", PluginRequest::IsSupported, PluginOutcome::Broke, 0},
        {"HOSTILE decode ok", PluginRequest::GetPicture, PluginOutcome::Answered, 0},
        {"HOSTILE decode fixed", PluginRequest::GetPicture, PluginOutcome::Answered, 0},
        {"HOSTILE decode crash", PluginRequest::GetPicture, PluginOutcome::Broke, 0},
        {"HOSTILE decode abort", PluginRequest::GetPicture, PluginOutcome::Broke, 0},
        {"HOSTILE decode exit", PluginRequest::GetPicture, PluginOutcome::Broke, 0},
        {"HOSTILE decode hang", PluginRequest::GetPicture, PluginOutcome::Broke, 0},
        {"HOSTILE decode badhandle", PluginRequest::GetPicture, PluginOutcome::Broke, 0},
        {"nothing", PluginRequest::GetPicture, PluginOutcome::Answered, 2},
    };
    for (const auto& c : cases) {
        const std::uint64_t start = GetTickCount64();
        // Write is an argument here, so pic.tst holds this row's order before the call starts.
        const PluginReply reply = Run(c.request, hostile, Write("pic.tst", c.picture), 1500);
        const std::uint64_t took = GetTickCount64() - start;
        std::printf("%s %-26s %-9s result %d, %llu ms\n", hostile.c_str(), c.picture,
                    Name(reply.outcome), reply.result, static_cast<unsigned long long>(took));
        CHECK(reply.outcome == c.outcome && reply.result == c.result, "%s: %s %d", c.picture,
              Name(reply.outcome), reply.result);
        // The limit is 1500 ms, which leaves a hanging plug-in's call 3 s more for starting and
        // ending the helper.
        CHECK(took < 4500, "%s took %llu ms", c.picture, static_cast<unsigned long long>(took));
        // Blocks are due only for a successful decode. The last row is answered too, but with
        // result 2, so it must bring none.
        const bool blocks = c.outcome == PluginOutcome::Answered && c.result == 0 &&
                            c.request == PluginRequest::GetPicture;
        // The conditional binds looser than &&, so each branch is a whole pair of conditions: both
        // blocks present, or both empty.
        CHECK(blocks ? reply.info.size() >= 40 && reply.bits.size() >= 16
                     : reply.info.empty() && reply.bits.empty(),
              "%s: blocks of %zu and %zu bytes", c.picture, reply.info.size(), reply.bits.size());
    }
}

// The sizes of the returned blocks must follow the memory the plug-in really allocated and not
// what its picture header claims.
void BlocksComeBackAsLargeAsAllocated(const std::string& width) {
    const std::string hostile = "hostile" + width + ".spi";
    const PluginReply huge =
        Run(PluginRequest::GetPicture, hostile, Write("pic.tst", "HOSTILE decode huge"));
    CHECK(huge.outcome == PluginOutcome::Answered && huge.bits.size() >= 16 &&
              huge.bits.size() < 64,
          "%s huge: %s, %zu bytes of bits (the header claims 256 MB)", hostile.c_str(),
          Name(huge.outcome), huge.bits.size());
    // An info block under 40 bytes still counts as Answered, so whoever uses a reply has to check
    // the block's size before reading a header from it.
    const PluginReply tiny =
        Run(PluginRequest::GetPicture, hostile, Write("pic.tst", "HOSTILE decode tinyinfo"));
    CHECK(tiny.outcome == PluginOutcome::Answered && tiny.info.size() < 40,
          "%s tinyinfo: %s, %zu bytes of info", hostile.c_str(), Name(tiny.outcome),
          tiny.info.size());
}

// What the plug-in starts is gone once its call is over, answered or not.
void ChildProcessesEndWithTheCall(const std::string& width) {
    const std::string hostile = "hostile" + width + ".spi";
    for (const char* order : {"HOSTILE ask spawn", "HOSTILE decode spawn"}) {
        const std::string picture = Write("spawn.tst", order);
        // Both orders and both widths share this file name, so a pid left from an earlier round
        // could pass for this call's child.
        DeleteFileA((picture + ".pid").c_str());
        const bool ask = std::strstr(order, "ask") != nullptr;
        const std::uint64_t start = GetTickCount64();
        const PluginReply reply =
            Run(ask ? PluginRequest::IsSupported : PluginRequest::GetPicture, hostile, picture);
        CHECK(reply.outcome == PluginOutcome::Answered, "%s %s: %s after %llu ms", hostile.c_str(),
              order, Name(reply.outcome),
              static_cast<unsigned long long>(GetTickCount64() - start));
        std::ifstream pidFile(picture + ".pid");
        unsigned long pid = 0;
        // CHECK evaluates its condition once, so the pid can be read inside it. A failed read
        // leaves pid at 0.
        CHECK(static_cast<bool>(pidFile >> pid) && pid != 0, "%s %s: no child was started",
              hostile.c_str(), order);
        // The missing child is already counted as a failure, and there is no process to look for.
        if (pid == 0) continue;
        HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, pid);
        // A process that can no longer be opened counts as gone; one that is still there gets 3 s
        // to finish ending.
        const bool gone = child == nullptr || WaitForSingleObject(child, 3000) == WAIT_OBJECT_0;
        if (child != nullptr) {
            // A child that survived is ended here so that it does not outlive the test, but gone
            // stays false and the check below still fails.
            if (!gone) TerminateProcess(child, 1);
            CloseHandle(child);
        }
        std::printf("%s %s: child %lu %s\n", hostile.c_str(), order, pid,
                    gone ? "gone" : "STILL RUNNING");
        CHECK(gone, "%s %s: the plug-in's child %lu outlived the call", hostile.c_str(), order,
              pid);
    }
}

// Tells a DLL that cannot be loaded from one that loads but lacks the export, then covers the
// width lookup, the picture path and a missing helper.
void OnlyLoadableDllsAreLoaded() {
    const std::string picture = Write("pic.tst", "HOSTILE ask ok");
    Write("text.spi", "not a DLL");
    CreateDirectoryA(InFolder("folder.spi").c_str(), nullptr);
    // A DLL for a machine no helper runs (its PE machine field says ARM64).
    std::vector<unsigned char> arm = ReadAll(InFolder("noexport64.spi"));
    // The four bytes at 0x3C give the offset of the PE header; a file too short to hold them gives
    // 0.
    const std::size_t pe = arm.size() > 64 ? static_cast<std::size_t>(Le32(&arm[0x3C])) : 0;
    // The machine field follows the 4-byte PE signature, low byte first, so 0x64, 0xAA reads as
    // 0xAA64. The comma keeps both writes under the bounds check.
    if (pe + 6 <= arm.size()) arm[pe + 4] = 0x64, arm[pe + 5] = 0xAA;
    std::ofstream(InFolder("arm64.spi"), std::ios::binary)
        .write(reinterpret_cast<const char*>(arm.data()), std::streamsize(arm.size()));
    const struct {
        const char* plugin;
        PluginOutcome outcome;
    } cases[] = {
        {"text.spi", PluginOutcome::NotLoaded},      {"folder.spi", PluginOutcome::NotLoaded},
        {"missing.spi", PluginOutcome::NotLoaded},   {"arm64.spi", PluginOutcome::NotLoaded},
        {"noexport32.spi", PluginOutcome::NoExport}, {"noexport64.spi", PluginOutcome::NoExport},
        {"hostile32.spi", PluginOutcome::Answered},  {"hostile64.spi", PluginOutcome::Answered},
    };
    for (const auto& c : cases) {
        const PluginReply reply = Run(PluginRequest::IsSupported, c.plugin, picture);
        CHECK(reply.outcome == c.outcome, "%s: %s", c.plugin, Name(reply.outcome));
    }
    CHECK(PluginWidthOf(InFolder("hostile32.spi")) == PluginWidth::Bits32, "hostile32 width");
    CHECK(PluginWidthOf(InFolder("hostile64.spi")) == PluginWidth::Bits64, "hostile64 width");
    // A picture that is no regular file is not handed over: the plug-in gets no handle.
    const PluginReply folder = Run(PluginRequest::IsSupported, "hostile64.spi", Folder);
    CHECK(folder.outcome == PluginOutcome::Answered && folder.result == 0, "folder: %s %d",
          Name(folder.outcome), folder.result);
    // The plug-in runs in its own folder; a relative picture path still names the saver's file.
    CreateDirectoryA(InFolder("sub").c_str(), nullptr);
    // FALSE lets the copy replace one left by an earlier run.
    CopyFileA(InFolder("hostile32.spi").c_str(), InFolder("sub\\hostile32.spi").c_str(), FALSE);
    Write("cwd.tst", "HOSTILE ask cwd");
    // A relative path is resolved against the current directory, so that has to be the folder
    // cwd.tst was written to.
    SetCurrentDirectoryA(Folder.c_str());
    // The first plug-in's folder differs from the current directory and the second's is the same,
    // so both situations are covered.
    for (const char* plugin : {"sub\\hostile32.spi", "hostile64.spi"}) {
        const PluginReply cwd = Run(PluginRequest::IsSupported, plugin, "cwd.tst");
        CHECK(cwd.outcome == PluginOutcome::Answered && cwd.result == 1,
              "%s: not run in its own folder, or the relative picture was lost: %s %d", plugin,
              Name(cwd.outcome), cwd.result);
    }
    // Without the helper of its width a DLL cannot be loaded.
    CreateDirectoryA(InFolder("nohelpers").c_str(), nullptr);
    SetPluginHelperFolder(InFolder("nohelpers"));
    const PluginReply alone = Run(PluginRequest::IsSupported, "hostile32.spi", picture);
    CHECK(alone.outcome == PluginOutcome::NotLoaded, "no helper: %s", Name(alone.outcome));
    // The setting outlasts this function, and later calls need the real helpers.
    SetPluginHelperFolder(Folder);
}

// Every reply is checked: one that is short, runs on past its announced end, announces too
// large a block or an unknown outcome, or ends with another exit code than 0 is a broken call.
void BrokenRepliesAreRefused() {
    // The helper found in this folder is the fake one, which picks its reply from the picture's
    // text.
    SetPluginHelperFolder(InFolder("fake"));
    const struct {
        const char* order;
        PluginOutcome outcome;
    } cases[] = {
        {"FAKE good", PluginOutcome::Answered}, {"FAKE extra", PluginOutcome::Broke},
        {"FAKE short", PluginOutcome::Broke},   {"FAKE oversize", PluginOutcome::Broke},
        {"FAKE outcome", PluginOutcome::Broke}, {"FAKE exitcode", PluginOutcome::Broke},
    };
    for (const auto& c : cases) {
        const PluginReply reply =
            Run(PluginRequest::GetPicture, "hostile64.spi", Write("fake.tst", c.order), 3000);
        std::printf("fake helper %-14s %s\n", c.order, Name(reply.outcome));
        CHECK(reply.outcome == c.outcome, "%s: %s", c.order, Name(reply.outcome));
        // The good reply is the control: it shows that the fake helper is reached and that its 40
        // and 16 bytes arrive whole. A refused reply must hand over nothing, not even the part
        // that was read.
        CHECK(c.outcome == PluginOutcome::Answered
                  ? reply.info.size() == 40 && reply.bits.size() == 16
                  : reply.info.empty() && reply.bits.empty(),
              "%s: blocks of %zu and %zu bytes", c.order, reply.info.size(), reply.bits.size());
    }
    SetPluginHelperFolder(Folder);
}

bool StopNow() {
    return true;
}

// Both calls are started before either is waited for, one for each width, so two helpers are under
// way at once and the finished one must not be held up by the hanging one.
void CallsRunAheadAndStopWhenAsked() {
    const std::string good = Write("good.tst", "HOSTILE decode ok");
    const std::string hang = Write("hang.tst", "HOSTILE decode hang");
    PluginCall decoding =
        StartPluginCall(PluginRequest::GetPicture, InFolder("hostile32.spi"), good, 8000);
    PluginCall hanging =
        StartPluginCall(PluginRequest::GetPicture, InFolder("hostile64.spi"), hang, 6000);
    while (!PluginCallReady(decoding)) Sleep(1);
    CHECK(!PluginCallReady(hanging), "the hanging plug-in answered");
    const PluginReply reply = FinishPluginCall(decoding);
    CHECK(reply.outcome == PluginOutcome::Answered && reply.bits.size() >= 16, "ahead: %s",
          Name(reply.outcome));
    // From here on the host is told to stop whenever it asks, so finishing the hanging call should
    // give up instead of waiting for its 6 s limit.
    SetPluginStopCheck(StopNow);
    const std::uint64_t start = GetTickCount64();
    CHECK(FinishPluginCall(hanging).outcome == PluginOutcome::Broke, "hanging call not broken");
    CHECK(GetTickCount64() - start < 2000, "a polite end waited on the hanging plug-in");
    // Left in place, StopNow would also answer for the calls that follow.
    SetPluginStopCheck(nullptr);
    PluginCall missing =
        StartPluginCall(PluginRequest::GetPicture, InFolder("none.spi"), good, 300);
    // A call that failed to start must count as ready, or a loop like the one above would never
    // end.
    CHECK(PluginCallReady(missing), "a call that never started is not ready");
    CHECK(FinishPluginCall(missing).outcome == PluginOutcome::NotLoaded, "missing plug-in");
}

// A worker job being cancelled: the hanging call under way ends at once with its helper, and a
// call started after that fails without starting one.
void CancelledCallsEndAtOnce() {
    const std::string hang = Write("hang.tst", "HOSTILE decode hang");
    // The host is given this flag's address, so the flag has to live until the pointer is cleared
    // at the end.
    std::atomic<bool> cancel{false};
    SetPluginCancelFlag(&cancel);
    PluginCall hanging =
        StartPluginCall(PluginRequest::GetPicture, InFolder("hostile64.spi"), hang, 60000);
    // Checked before cancelling, because a call that never ran could not show that the cancel
    // ended it.
    CHECK(hanging.state == PluginCall::State::Running, "the hanging call did not start");
    CHECK(!PluginCallReady(hanging), "the hanging plug-in answered");
    cancel = true;
    // Ready turns true although no answer came, so a caller that polls moves on to
    // FinishPluginCall.
    CHECK(PluginCallReady(hanging), "a cancelled call is not ready");
    const std::uint64_t start = GetTickCount64();
    CHECK(FinishPluginCall(hanging).outcome == PluginOutcome::Broke, "cancelled call not broken");
    // The call's limit is 60 s: an end within 10 s is the cancel's, not the limit's.
    CHECK(GetTickCount64() - start < 10000, "a cancelled call waited on the hanging plug-in");
    PluginCall later =
        StartPluginCall(PluginRequest::GetPicture, InFolder("hostile64.spi"), hang, 60000);
    CHECK(later.state == PluginCall::State::Failed, "a call started after the cancel ran");
    // The plug-in itself is fine, so a cancelled start reports Broke, where the missing plug-in in
    // the test before gives NotLoaded.
    CHECK(FinishPluginCall(later).outcome == PluginOutcome::Broke, "a later call not broken");
    // Clears the pointer before the local flag goes out of scope.
    SetPluginCancelFlag(nullptr);
}

} // namespace
} // namespace vunt

int main() {
    using namespace vunt;
    // Set first, because InFolder builds every path from it.
    Folder = ExecutableFolder();
    // The width is the suffix of the plug-in's file name, so 32 runs hostile32.spi.
    for (const char* width : {"32", "64"}) {
        HostileCasesEndSafely(width);
        BlocksComeBackAsLargeAsAllocated(width);
        ChildProcessesEndWithTheCall(width);
    }
    OnlyLoadableDllsAreLoaded();
    BrokenRepliesAreRefused();
    CallsRunAheadAndStopWhenAsked();
    CancelledCallsEndAtOnce();
    return vunttest::Tally();
}
