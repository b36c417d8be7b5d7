// The platform's plug-in calls: each in a helper process of the plug-in's width when the build has
// the helpers (vunt_win32_plugins, backends/win32/PluginHost.h); without them no plug-in loads.
#include "backends/win32/Win32Platform.h"

#ifdef VUNT_WIN32_PLUGINS
#include "backends/win32/PluginHost.h"
#include "backends/win32/Text.h"
#endif

namespace vunt {

namespace {

// The helpers take UTF-8 paths; the core's are in the ANSI code page.
PluginReply Call([[maybe_unused]] bool getPicture, [[maybe_unused]] const std::string& plugin,
                 [[maybe_unused]] const std::string& picture,
                 [[maybe_unused]] std::uint32_t timeLimitMs) {
#ifdef VUNT_WIN32_PLUGINS
    return RunPluginCall(getPicture ? PluginRequest::GetPicture : PluginRequest::IsSupported,
                         Utf8FromAnsi(plugin), Utf8FromAnsi(picture), timeLimitMs);
#else
    return PluginReply{};
#endif
}

} // namespace

PluginReply Win32Platform::PluginIsSupported(const std::string& pluginPath,
                                             const std::string& picturePath) {
    return Call(false, pluginPath, picturePath, pluginTimeLimitMs);
}

PluginReply Win32Platform::PluginGetPicture(const std::string& pluginPath,
                                            const std::string& picturePath) {
    return Call(true, pluginPath, picturePath, pluginTimeLimitMs);
}

} // namespace vunt
