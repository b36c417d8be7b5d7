// The saver's side of the picture plug-in calls on Windows: each call in a helper process.
//
// Built by vunt_win32_plugins (PluginHost*.cpp); without that library the platform answers
// every call with PluginOutcome::NotLoaded. Paths are in the ANSI code page, as the core has them.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <string>

namespace vunt {

// IsSupported of the plug-in at pluginPath for the picture at picturePath, at most timeLimitMs.
PluginReply HostPluginIsSupported(const std::string& pluginPath, const std::string& picturePath,
                                  std::uint32_t timeLimitMs);
// GetPicture of the plug-in at pluginPath for the picture at picturePath, at most timeLimitMs.
PluginReply HostPluginGetPicture(const std::string& pluginPath, const std::string& picturePath,
                                 std::uint32_t timeLimitMs);

} // namespace vunt
