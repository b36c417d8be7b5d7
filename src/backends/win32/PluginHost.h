// Picture plug-in DLLs called in a helper process of their own (vunt-plugin-host32.exe for 32-bit
// DLLs, vunt-plugin-host64.exe for 64-bit ones), so that a crash, an exit, a hang or a broken
// block stays the plug-in's failure and never the saver's.
//
// The helpers sit beside the saver's executable; each serves one call and ends. It is started with
// the command line `"HELPER" REQUEST_PIPE REPLY_PIPE` (the two inherited pipe handles in decimal)
// and standard input, output and error on NUL, inside a job object that kills everything the
// plug-in starts once the call is finished. The wire format (all fields little-endian):
//
//   request, saver to helper: uint32 magic 'VPRQ' (0x51525056), uint32 request (0 IsSupported,
//     1 GetPicture), uint32 plug-in path length, uint32 picture path length (UTF-16 code units,
//     each at most kMaxPluginPathChars), then both paths in UTF-16 without terminators.
//   reply, helper to saver: int32 outcome (PluginOutcome), int32 result, uint64 info bytes,
//     uint64 bits bytes, uint32 refusal bytes, uint32 0, then the info block and the bits block
//     (each at most kMaxPluginBlockBytes, as many bytes as LocalSize gives for the plug-in's
//     handle, none for a null handle), then the plug-in's reason after a refusal (its
//     VuntPictureRefusal, UTF-8 without a terminator, at most kMaxPluginRefusalBytes), and
//     nothing more; then the helper ends with exit code 0.
//
// A reply that is short, longer than announced, announces too large a block, names no outcome, or
// comes from a helper that does not end with exit code 0 within the time limit is a broken call.
#pragma once

#include "platform/Platform.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vunt {

enum class PluginRequest : std::uint8_t { IsSupported, GetPicture };

// No block handed back is larger than this (an 8192 x 8192 picture of 32-bit pixels, plus room).
inline constexpr std::size_t kMaxPluginBlockBytes = (std::size_t{256} << 20) + 65536;
// No path handed to a helper is longer than this (UTF-16 code units: the longest Windows path).
inline constexpr std::uint32_t kMaxPluginPathChars = 32767;
inline constexpr std::uint32_t kPluginRequestMagic = 0x51525056;

// The fixed heads of the request and of the reply; the paths or the two blocks follow them.
struct PluginRequestHead {
    std::uint32_t magic = kPluginRequestMagic;
    std::uint32_t request = 0;
    std::uint32_t pluginChars = 0, pictureChars = 0;
};
struct PluginReplyHead {
    std::int32_t outcome = static_cast<std::int32_t>(PluginOutcome::Broke);
    std::int32_t result = 0;
    std::uint64_t infoBytes = 0, bitsBytes = 0;
    std::uint32_t refusalBytes = 0, unused = 0;
};
static_assert(sizeof(PluginRequestHead) == 16 && sizeof(PluginReplyHead) == 32);

// A plug-in call under way in its helper process (StartPluginCall), until FinishPluginCall.
struct PluginCall {
    enum class State : std::uint8_t { NotLoaded, Failed, Running } state = State::NotLoaded;
    void* process = nullptr;    // HANDLE of the helper
    void* job = nullptr;        // HANDLE of the job object holding it and all it starts
    void* pipe = nullptr;       // HANDLE of the reply pipe's reading end
    std::uint64_t deadline = 0; // GetTickCount64 milliseconds
};

// Which helper a plug-in DLL needs, from the machine field of its PE header.
enum class PluginWidth : std::uint8_t { None, Bits32, Bits64 };
// The width of the DLL at path (UTF-8); None for anything but a regular file holding a PE image
// for x86 or x64.
PluginWidth PluginWidthOf(const std::string& path);

// The folder the helpers are taken from: the running executable's folder unless set (UTF-8).
void SetPluginHelperFolder(const std::string& folder);
// A check the waits ask between their short sleeps: true ends the call as broken at once (a
// polite end of the saver asked for). None by default.
void SetPluginStopCheck(bool (*stopAsked)());
// While *flag is true, calls made on this thread end at once as broken, the helper of the one
// under way with everything it started (a worker job that is being cancelled); null for none.
void SetPluginCancelFlag(const std::atomic<bool>* flag);

// Starts the call RunPluginCall makes and returns at once, so that the helper decodes while the
// saver goes on (a decode ahead of time); every started call must be finished.
PluginCall StartPluginCall(PluginRequest request, const std::string& pluginPath,
                           const std::string& picturePath, std::uint32_t timeLimitMs);
// Whether FinishPluginCall would return without waiting on the plug-in: its reply has begun to
// arrive, its helper has ended, or its time is up.
bool PluginCallReady(const PluginCall& call);
// Waits for the call's reply (at most until its time limit), ends its helper and everything the
// plug-in started, and checks the reply.
PluginReply FinishPluginCall(PluginCall& call);

// Runs one export of the DLL at pluginPath on the picture at picturePath in a helper of the DLL's
// width. Paths are UTF-8 (text that is not UTF-8 is taken in the ANSI code page). NotLoaded when
// the DLL is not a regular file of a known width, its helper is missing, or it does not load;
// Broke when the helper dies, exits without a reply, sends a broken one, or is still running after
// timeLimitMs (it is then killed).
PluginReply RunPluginCall(PluginRequest request, const std::string& pluginPath,
                          const std::string& picturePath, std::uint32_t timeLimitMs);

} // namespace vunt
