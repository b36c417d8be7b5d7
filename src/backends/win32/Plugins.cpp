// The platform's plug-in calls: handed to the helper-process host when the build has it.
#include "backends/win32/Win32Platform.h"

#include "backends/win32/PluginCalls.h"

namespace vunt {

PluginReply Win32Platform::PluginIsSupported(const std::string& pluginPath,
                                             const std::string& picturePath) {
#ifdef VUNT_WIN32_PLUGINS
    return HostPluginIsSupported(pluginPath, picturePath, pluginTimeLimitMs);
#else
    (void)pluginPath, (void)picturePath;
    return PluginReply{};
#endif
}

PluginReply Win32Platform::PluginGetPicture(const std::string& pluginPath,
                                            const std::string& picturePath) {
#ifdef VUNT_WIN32_PLUGINS
    return HostPluginGetPicture(pluginPath, picturePath, pluginTimeLimitMs);
#else
    (void)pluginPath, (void)picturePath;
    return PluginReply{};
#endif
}

} // namespace vunt
