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

// Runs one export of the plug-in at pluginPath on the picture at picturePath in a forked helper.
// The plug-in must be a regular file; the helper loads it, opens the picture (a regular file
// only, for IsSupported), calls the export and sends back the result and, for GetPicture, both
// blocks as many bytes as were allocated for them. A helper that dies, exits without a reply,
// sends more than it announced, or is still running after timeLimitMs (or when a polite end is
// asked for meanwhile) is killed, and the call is Broke.
PluginReply RunPluginCall(PluginRequest request, const std::string& pluginPath,
                          const std::string& picturePath, std::uint32_t timeLimitMs);

} // namespace vunt
