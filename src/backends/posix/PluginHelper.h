// Picture plug-ins called in one helper process of their own, so that a crash, an exit, a hang or a
// broken block stays the plug-in's failure and never the saver's.
//
// The helper is our own executable (/proc/self/exe) started with posix_spawn, never a fork of the
// running saver, with the arguments kPluginHelperOption and the saver's process id. It serves one
// call after another over a Unix stream socket (its descriptor 3) until the socket ends, and is
// started again after a call that broke (a crash, an exit, a time limit, a reply that is not
// one). It runs in a session of its own and adopts every orphan of what a plug-in starts; after
// each call it ends whatever the plug-in left running, and the saver ends the helper with
// everything under it.
//
// Wire protocol, one call at a time, in the machine's byte order:
//   saver -> helper  PluginRequestHead, with the plug-in's open descriptor attached (SCM_RIGHTS;
//                    none for a call that only asks to be answered "not loaded"), then
//                    pictureBytes bytes of the picture's path (no terminating zero).
//   helper -> saver  PluginReplyHead, then infoBytes bytes of the info block and bitsBytes bytes
//                    of the bits block (GetPicture only; each as large as the plug-in allocated),
//                    then refusalBytes bytes of the plug-in's reason after a refusal (its
//                    VuntPictureRefusal, UTF-8 without a terminating zero).
// The helper loads exactly the descriptor it was handed (the file the saver checked), calls the
// export, unloads the plug-in and replies. A plug-in that cannot be unloaded stays loaded; the
// helper ends after its reply (helperEnds) once too many have stayed, or a plug-in left a thread
// or a process that would not end. The Windows helpers (backends/win32/PluginHost.h) have heads
// of their own: they are handed both paths, open the plug-in by its path and serve one call each.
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
// The longest picture path a request carries.
inline constexpr std::size_t kMaxPluginPathBytes = 65536;
// The argument that makes our executable the helper.
inline constexpr const char* kPluginHelperOption = "--vunt-plugin-helper";
// The helper's end of the socket.
inline constexpr int kPluginHelperSocket = 3;

inline constexpr std::uint32_t kPluginRequestMagic = 0x31485056; // "VPH1"
struct PluginRequestHead {
    std::uint32_t magic = kPluginRequestMagic;
    std::uint8_t request = 0; // PluginRequest
    std::uint8_t unused[3] = {};
    std::uint32_t pictureBytes = 0;
};
struct PluginReplyHead {
    std::int32_t outcome = static_cast<std::int32_t>(PluginOutcome::Broke); // Answered, NotLoaded
                                                                            // or NoExport
    std::int32_t result = 0;                                                // the export's result
    std::uint32_t helperEnds = 0; // 1: the helper ends after this reply (the saver starts another)
    std::uint32_t refusalBytes = 0; // the plug-in's reason, at most kMaxPluginRefusalBytes
    std::uint64_t infoBytes = 0, bitsBytes = 0;
};

// What opening a plug-in for a call found.
enum class PluginOpen : std::uint8_t {
    Opened,     // fd is the plug-in, checked
    NotRegular, // missing, a symlink, a FIFO, anything but a regular file: nothing to load
    NotTrusted, // it or its folder is another user's, or others may write it
};
// Opens the folder of path and the file in it without following a symlink, and checks what was
// opened (never the path again): both belong to the user or root and neither group nor others
// may write them. Only fd (close-on-exec) is ever loaded; -1 unless Opened.
PluginOpen OpenTrustedPlugin(const std::string& path, int& fd);

// Runs one export of the plug-in at pluginPath on the picture at picturePath in the helper: the
// plug-in is opened with OpenTrustedPlugin (Refused or NotLoaded when it may not be loaded), the
// helper opens the picture (a regular file only, for IsSupported), calls the export and sends
// back the result and, for GetPicture, both blocks as many bytes as were allocated for them. A
// helper that dies, exits, sends what is not a reply, or is still running after timeLimitMs (or
// when a polite end or the calling worker's cancel is asked for meanwhile) is ended with
// everything it started, and the call is Broke. Calls from several threads take turns.
PluginReply RunPluginCall(PluginRequest request, const std::string& pluginPath,
                          const std::string& picturePath, std::uint32_t timeLimitMs);

// While *flag is true, calls made on this thread fail at once as Broke (a worker job that is
// being cancelled); null for none.
void SetPluginCancelFlag(const std::atomic<bool>* flag);
// Ends the call under way, if any, at once: its caller gets Broke.
void InterruptPluginCall();
// Ends the helper with everything it started; the next call starts a fresh one.
void EndPluginHelper();
// The running helper's process id, -1 when none runs.
int PluginHelperPid();

// The helper's side: serves calls on kPluginHelperSocket until it ends; never returns.
[[noreturn]] void ServePluginCalls(int saverPid);

} // namespace vunt
