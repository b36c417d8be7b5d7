// Picture plug-ins called in a helper process of their own, so that a crash, an exit, a hang or a
// broken block stays the plug-in's failure and never the saver's.
#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vunt {

enum class PluginRequest : std::uint8_t { IsSupported, GetPicture };

// No block handed back is larger than this (an 8192 x 8192 picture of 32-bit pixels, plus room).
inline constexpr std::size_t kMaxPluginBlockBytes = (std::size_t{256} << 20) + 65536;

// A plug-in call under way in its helper process (StartPluginCall), until FinishPluginCall.
struct PluginCall {
    enum class State : std::uint8_t { NotLoaded, Failed, Running } state = State::NotLoaded;
    int pid = -1;
    int pipe = -1;
    std::int64_t deadline = 0; // monotonic milliseconds
};

// Starts the call RunPluginCall makes and returns at once, so that the helper decodes while the
// saver goes on (a decode ahead of time); every started call must be finished.
PluginCall StartPluginCall(PluginRequest request, const std::string& pluginPath,
                           const std::string& picturePath, std::uint32_t timeLimitMs);
// Whether FinishPluginCall would return without waiting on the plug-in: its reply has begun to
// arrive, its helper has ended, or its time is up.
bool PluginCallReady(const PluginCall& call);
// Waits for the call's reply (at most until its time limit) and ends its helper.
PluginReply FinishPluginCall(PluginCall& call);

// Runs one export of the plug-in at pluginPath on the picture at picturePath in a forked helper.
// The plug-in must be a regular file; the helper loads it, opens the picture (a regular file
// only, for IsSupported), calls the export and sends back the result and, for GetPicture, both
// blocks as many bytes as were allocated for them. A helper that dies, exits without a reply,
// sends more than it announced, or is still running after timeLimitMs (or when a polite end is
// asked for meanwhile) is killed, and the call is Broke.
PluginReply RunPluginCall(PluginRequest request, const std::string& pluginPath,
                          const std::string& picturePath, std::uint32_t timeLimitMs);

} // namespace vunt
