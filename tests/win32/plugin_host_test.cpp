// Drives the plug-in helpers under Windows (Wine): every way a plug-in DLL breaks its contract ends
// the call safely, for 32-bit and 64-bit DLLs, and the saver's WIC plug-in decodes PNG, JPEG, GIF
// and TIFF of both widths to the expected pixels.
//
// Run from a folder that holds this program, both helpers, the plug-ins (pictures32.spi,
// pictures64.spi, hostile32.spi, hostile64.spi, noexport32.spi, noexport64.spi) and the
// pictures of tests/win32/make_pictures.py, with photo.jpg / photo.bmp and large.jpg made by
// make-test-photo. Prints each failed check and ends with exit code 1 when there was one.
#include "backends/win32/PluginHost.h"

#include <atomic>
#include <cmath>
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

int Failures = 0;
std::string Folder;

#define CHECK(condition, ...)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            ++Failures;                                                                            \
            std::printf("FAIL %s:%d: %s: ", __FILE__, __LINE__, #condition);                       \
            std::printf(__VA_ARGS__);                                                              \
            std::printf("\n");                                                                     \
        }                                                                                          \
    } while (0)

std::string InFolder(const std::string& name) {
    return Folder + "\\" + name;
}

std::string Write(const std::string& name, const std::string& text) {
    const std::string path = InFolder(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* Name(PluginOutcome outcome) {
    switch (outcome) {
    case PluginOutcome::Answered:
        return "Answered";
    case PluginOutcome::NotLoaded:
        return "NotLoaded";
    case PluginOutcome::Refused:
        return "Refused";
    case PluginOutcome::NoExport:
        return "NoExport";
    case PluginOutcome::Broke:
        return "Broke";
    }
    return "?";
}

std::int32_t Le32(const unsigned char* p) {
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                     (std::uint32_t{p[3]} << 24));
}

// A 24-bit DIB of a reply, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

bool DibOf(const PluginReply& reply, Picture& out) {
    if (reply.info.size() < 40) return false;
    const unsigned char* h = reply.info.data();
    const int width = Le32(h + 4), height = Le32(h + 8), bpp = h[14] | (h[15] << 8);
    if (bpp != 24 || width <= 0 || height == 0 || Le32(h + 16) != 0) return false;
    out.width = width;
    out.height = height < 0 ? -height : height;
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t{3};
    if (reply.bits.size() < stride * out.height) return false;
    out.rgb.resize(std::size_t(width) * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = &reply.bits[stride * (height < 0 ? y : out.height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &out.rgb[(std::size_t(y) * width + x) * 3];
            p[0] = row[3 * x + 2], p[1] = row[3 * x + 1], p[2] = row[3 * x];
        }
    }
    return true;
}

// The 24-bit bottom-up BMP make-test-photo writes.
bool BmpOf(const std::string& path, Picture& out) {
    const std::vector<unsigned char> file = ReadAll(path);
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return false;
    PluginReply fake;
    fake.info.assign(file.begin() + 14, file.begin() + 54);
    fake.bits.assign(file.begin() + Le32(&file[10]), file.end());
    return DibOf(fake, out);
}

PluginReply Run(PluginRequest request, const std::string& plugin, const std::string& picture,
                std::uint32_t limitMs = 5000) {
    return RunPluginCall(request, InFolder(plugin), picture, limitMs);
}

void HostileCasesEndSafely(const std::string& width) {
    const std::string hostile = "hostile" + width + ".spi";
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
        const PluginReply reply = Run(c.request, hostile, Write("pic.tst", c.picture), 1500);
        const std::uint64_t took = GetTickCount64() - start;
        std::printf("%s %-26s %-9s result %d, %llu ms\n", hostile.c_str(), c.picture,
                    Name(reply.outcome), reply.result, static_cast<unsigned long long>(took));
        CHECK(reply.outcome == c.outcome && reply.result == c.result, "%s: %s %d", c.picture,
              Name(reply.outcome), reply.result);
        CHECK(took < 4500, "%s took %llu ms", c.picture, static_cast<unsigned long long>(took));
        const bool blocks = c.outcome == PluginOutcome::Answered && c.result == 0 &&
                            c.request == PluginRequest::GetPicture;
        CHECK(blocks ? reply.info.size() >= 40 && reply.bits.size() >= 16
                     : reply.info.empty() && reply.bits.empty(),
              "%s: blocks of %zu and %zu bytes", c.picture, reply.info.size(), reply.bits.size());
    }
}

void BlocksComeBackAsLargeAsAllocated(const std::string& width) {
    const std::string hostile = "hostile" + width + ".spi";
    const PluginReply huge =
        Run(PluginRequest::GetPicture, hostile, Write("pic.tst", "HOSTILE decode huge"));
    CHECK(huge.outcome == PluginOutcome::Answered && huge.bits.size() >= 16 &&
              huge.bits.size() < 64,
          "%s huge: %s, %zu bytes of bits (the header claims 256 MB)", hostile.c_str(),
          Name(huge.outcome), huge.bits.size());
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
        CHECK(static_cast<bool>(pidFile >> pid) && pid != 0, "%s %s: no child was started",
              hostile.c_str(), order);
        if (pid == 0) continue;
        HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, pid);
        const bool gone = child == nullptr || WaitForSingleObject(child, 3000) == WAIT_OBJECT_0;
        if (child != nullptr) {
            if (!gone) TerminateProcess(child, 1);
            CloseHandle(child);
        }
        std::printf("%s %s: child %lu %s\n", hostile.c_str(), order, pid,
                    gone ? "gone" : "STILL RUNNING");
        CHECK(gone, "%s %s: the plug-in's child %lu outlived the call", hostile.c_str(), order,
              pid);
    }
}

void OnlyLoadableDllsAreLoaded() {
    const std::string picture = Write("pic.tst", "HOSTILE ask ok");
    Write("text.spi", "not a DLL");
    CreateDirectoryA(InFolder("folder.spi").c_str(), nullptr);
    // A DLL for a machine no helper runs (its PE machine field says ARM64).
    std::vector<unsigned char> arm = ReadAll(InFolder("noexport64.spi"));
    const std::size_t pe = arm.size() > 64 ? static_cast<std::size_t>(Le32(&arm[0x3C])) : 0;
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
    CopyFileA(InFolder("hostile32.spi").c_str(), InFolder("sub\\hostile32.spi").c_str(), FALSE);
    Write("cwd.tst", "HOSTILE ask cwd");
    SetCurrentDirectoryA(Folder.c_str());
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
    SetPluginHelperFolder(Folder);
}

// Every reply is checked: one that is short, runs on past its announced end, announces too
// large a block or an unknown outcome, or ends with another exit code than 0 is a broken call.
void BrokenRepliesAreRefused() {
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
    SetPluginStopCheck(StopNow);
    const std::uint64_t start = GetTickCount64();
    CHECK(FinishPluginCall(hanging).outcome == PluginOutcome::Broke, "hanging call not broken");
    CHECK(GetTickCount64() - start < 2000, "a polite end waited on the hanging plug-in");
    SetPluginStopCheck(nullptr);
    PluginCall missing =
        StartPluginCall(PluginRequest::GetPicture, InFolder("none.spi"), good, 300);
    CHECK(PluginCallReady(missing), "a call that never started is not ready");
    CHECK(FinishPluginCall(missing).outcome == PluginOutcome::NotLoaded, "missing plug-in");
}

// A worker job being cancelled: the hanging call under way ends at once with its helper, and a
// call started after that fails without starting one.
void CancelledCallsEndAtOnce() {
    const std::string hang = Write("hang.tst", "HOSTILE decode hang");
    std::atomic<bool> cancel{false};
    SetPluginCancelFlag(&cancel);
    PluginCall hanging =
        StartPluginCall(PluginRequest::GetPicture, InFolder("hostile64.spi"), hang, 60000);
    CHECK(hanging.state == PluginCall::State::Running, "the hanging call did not start");
    CHECK(!PluginCallReady(hanging), "the hanging plug-in answered");
    cancel = true;
    CHECK(PluginCallReady(hanging), "a cancelled call is not ready");
    const std::uint64_t start = GetTickCount64();
    CHECK(FinishPluginCall(hanging).outcome == PluginOutcome::Broke, "cancelled call not broken");
    // The call's limit is 60 s: an end within 10 s is the cancel's, not the limit's.
    CHECK(GetTickCount64() - start < 10000, "a cancelled call waited on the hanging plug-in");
    PluginCall later =
        StartPluginCall(PluginRequest::GetPicture, InFolder("hostile64.spi"), hang, 60000);
    CHECK(later.state == PluginCall::State::Failed, "a call started after the cancel ran");
    CHECK(FinishPluginCall(later).outcome == PluginOutcome::Broke, "a later call not broken");
    SetPluginCancelFlag(nullptr);
}

// The pattern of make_pictures.py: red 36x, green 60y, blue 200 - 20x; (0, 0) transparent in
// the formats that carry transparency, which the plug-in hands back as magenta.
void PatternDecodes(const std::string& plugin, const char* file, bool clearCorner) {
    const std::string picture = InFolder(file);
    const PluginReply asked = Run(PluginRequest::IsSupported, plugin, picture);
    CHECK(asked.outcome == PluginOutcome::Answered && asked.result == 1, "%s %s accepted: %s %d",
          plugin.c_str(), file, Name(asked.outcome), asked.result);
    const PluginReply reply = Run(PluginRequest::GetPicture, plugin, picture);
    Picture pic;
    CHECK(reply.outcome == PluginOutcome::Answered && reply.result == 0 && DibOf(reply, pic),
          "%s %s decoded: %s %d", plugin.c_str(), file, Name(reply.outcome), reply.result);
    CHECK(pic.width == 7 && pic.height == 5, "%s %s: %d x %d", plugin.c_str(), file, pic.width,
          pic.height);
    if (pic.width != 7 || pic.height != 5) return;
    int wrong = 0;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool clear = clearCorner && x == 0 && y == 0;
            const int want[3] = {clear ? 255 : 36 * x, clear ? 0 : 60 * y,
                                 clear ? 255 : 200 - 20 * x};
            const unsigned char* got = pic.At(x, y);
            if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
                if (++wrong <= 3) {
                    std::printf("  %s (%d, %d): %d %d %d, want %d %d %d\n", file, x, y, got[0],
                                got[1], got[2], want[0], want[1], want[2]);
                }
            }
        }
    }
    std::printf("%s %s: 7 x 5, %d pixels differ\n", plugin.c_str(), file, wrong);
    CHECK(wrong == 0, "%s %s: %d pixels differ", plugin.c_str(), file, wrong);
}

// A photo decodes close to the BMP it was made beside (JPEG is lossy).
void PhotoDecodes(const std::string& plugin) {
    const std::string picture = InFolder("photo.jpg");
    const PluginReply asked = Run(PluginRequest::IsSupported, plugin, picture);
    CHECK(asked.result == 1, "%s photo.jpg not accepted", plugin.c_str());
    Picture pic, want;
    const PluginReply reply = Run(PluginRequest::GetPicture, plugin, picture);
    CHECK(reply.result == 0 && DibOf(reply, pic) && BmpOf(InFolder("photo.bmp"), want) &&
              pic.width == want.width && pic.height == want.height,
          "%s photo.jpg: %s %d, %d x %d", plugin.c_str(), Name(reply.outcome), reply.result,
          pic.width, pic.height);
    if (pic.width != want.width || pic.height != want.height || pic.rgb.empty()) return;
    double total = 0;
    for (std::size_t i = 0; i < pic.rgb.size(); ++i) total += std::abs(pic.rgb[i] - want.rgb[i]);
    const double mean = total / double(pic.rgb.size());
    std::printf("%s photo.jpg: %d x %d, mean difference from the BMP %.2f\n", plugin.c_str(),
                pic.width, pic.height, mean);
    CHECK(mean < 4.0, "%s photo.jpg: mean difference %.2f", plugin.c_str(), mean);
}

// Large pictures come back reduced to a whole fraction that keeps 1016 x 240.
void LargePicturesDecodeScaled(const std::string& plugin) {
    Picture pic;
    const PluginReply big = Run(PluginRequest::GetPicture, plugin, InFolder("big.png"));
    CHECK(big.result == 0 && DibOf(big, pic) && pic.width == 1016 && pic.height == 240,
          "%s big.png (2032 x 480): %d x %d", plugin.c_str(), pic.width, pic.height);
    if (pic.width == 1016 && pic.height == 240) {
        const unsigned char quarters[4][3] = {
            {250, 10, 10}, {10, 250, 10}, {10, 10, 250}, {250, 250, 10}};
        const int spots[4][2] = {{200, 60}, {800, 60}, {200, 180}, {800, 180}};
        for (int q = 0; q < 4; ++q) {
            const unsigned char* got = pic.At(spots[q][0], spots[q][1]);
            CHECK(std::memcmp(got, quarters[q], 3) == 0, "%s big.png quarter %d: %d %d %d",
                  plugin.c_str(), q, got[0], got[1], got[2]);
        }
    }
    Picture photo;
    const PluginReply large = Run(PluginRequest::GetPicture, plugin, InFolder("large.jpg"));
    CHECK(large.result == 0 && DibOf(large, photo) && photo.width == 1016 && photo.height == 240,
          "%s large.jpg (4064 x 960): %d x %d", plugin.c_str(), photo.width, photo.height);
    std::printf("%s: big.png to %d x %d, large.jpg to %d x %d (%zu bytes of bits)\n",
                plugin.c_str(), pic.width, pic.height, photo.width, photo.height,
                large.bits.size());
}

void OtherFilesAreRefused(const std::string& plugin) {
    for (const char* file : {"photo.bmp", "pic.tst"}) {
        const PluginReply reply = Run(PluginRequest::IsSupported, plugin, InFolder(file));
        CHECK(reply.outcome == PluginOutcome::Answered && reply.result == 0, "%s %s: %s %d",
              plugin.c_str(), file, Name(reply.outcome), reply.result);
    }
    const PluginReply broken = Run(PluginRequest::GetPicture, plugin, InFolder("broken.png"));
    CHECK(broken.outcome == PluginOutcome::Answered && broken.result != 0, "%s broken.png: %s %d",
          plugin.c_str(), Name(broken.outcome), broken.result);
    const PluginReply text = Run(PluginRequest::GetPicture, plugin, InFolder("pic.tst"));
    CHECK(text.outcome == PluginOutcome::Answered && text.result != 0, "%s pic.tst: %s %d",
          plugin.c_str(), Name(text.outcome), text.result);
}

// A picture name the ANSI code page cannot spell (UTF-8, as the saver's paths are): the plug-in
// gets its short name.
constexpr const char* kUnicodeName = "\xE5\x86\x99\xE7\x9C\x9F \xC3\xBC.png";

std::wstring Wide(const std::string& utf8) {
    std::wstring out(utf8.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), int(out.size()));
    out.resize(n > 0 ? n - 1 : 0);
    return out;
}

std::string ExecutableFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/"));
}

} // namespace
} // namespace vunt

int main(int argc, char** argv) {
    using namespace vunt;
    Folder = ExecutableFolder();
    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "hostile") {
        for (const char* width : {"32", "64"}) {
            HostileCasesEndSafely(width);
            BlocksComeBackAsLargeAsAllocated(width);
            ChildProcessesEndWithTheCall(width);
        }
        OnlyLoadableDllsAreLoaded();
        BrokenRepliesAreRefused();
        CallsRunAheadAndStopWhenAsked();
        CancelledCallsEndAtOnce();
    }
    if (only.empty() || only == "pictures") {
        Write("pic.tst", "a text no plug-in knows");
        CopyFileW(Wide(InFolder("pattern.png")).c_str(), Wide(InFolder(kUnicodeName)).c_str(),
                  FALSE);
        for (const char* plugin : {"pictures32.spi", "pictures64.spi"}) {
            PatternDecodes(plugin, "pattern.png", true);
            PatternDecodes(plugin, "pattern.gif", true);
            PatternDecodes(plugin, "pattern.tif", false);
            PatternDecodes(plugin, kUnicodeName, true);
            PhotoDecodes(plugin);
            LargePicturesDecodeScaled(plugin);
            OtherFilesAreRefused(plugin);
        }
    }
    std::printf(Failures == 0 ? "all checks passed\n" : "%d checks failed\n", Failures);
    return Failures == 0 ? 0 : 1;
}
