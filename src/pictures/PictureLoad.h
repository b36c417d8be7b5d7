// Loading pictures into surface slots: BMP files, built-in bitmaps and plug-in decoded files.
#pragma once

#include "display/Surface.h"
#include "pictures/Transparency.h"

#include <string>
#include <vector>

namespace vunt {

// The plug-in folder (settings field SusiePlugIn), read at start-up and kept for the whole run.
extern std::string PluginFolder;
void ResetPluginFolder();

// Fills the slot from a picture setting's path: the file, through a plug-in, or (for "default" and
// whatever cannot be read) built-in bitmap builtInId (105, 106 or 107). The background (107)
// shows its transparency over black, the title and the glyph strip as the colour key.
void LoadPictureField(const std::string& path, SurfaceSlot& slot, int builtInId);

// Whether a name ends in "bmp" (case kept): such a file is read as a bitmap, any other through
// the plug-ins.
bool EndsInBmp(const std::string& name);
// 1 on success, 0 on failure (the slot then stays empty). A bitmap with alpha shows it by rule.
int LoadBitmapFile(SurfaceSlot& slot, const std::string& path, int width, int height,
                   Transparency rule = Transparency::ColorKey);
int LoadBitmapResource(SurfaceSlot& slot, int builtInId);
// The path of the first plug-in (*.spi, in listing order) in folder that accepts the file; empty
// for none. An empty folder text means the executable's folder.
std::string FindPicturePlugin(const std::string& path, const std::string& folder);
// A picture the plug-in hands back with alpha (a 32-bit DIB with an alpha mask) shows it by rule;
// one without (a 24-bit DIB with magenta where it means transparent) is copied as it is.
int LoadPluginPicture(SurfaceSlot& slot, const std::string& path, const std::string& plugin,
                      int width, int height, Transparency rule = Transparency::ColorKey);

// One trace event kept for later.
struct TraceEvent {
    std::string key, value;
    bool operator==(const TraceEvent&) const = default;
};
// The plug-in events of this thread's calls ("plugin=refused:PATH", "plugin=broke:PATH") go to
// events while one of these lives (a pick made ahead keeps them for the frame that uses it, so
// only the frame thread traces); otherwise they are traced at once.
class KeepPluginEvents {
  public:
    explicit KeepPluginEvents(std::vector<TraceEvent>& events);
    ~KeepPluginEvents();
    KeepPluginEvents(const KeepPluginEvents&) = delete;
    KeepPluginEvents& operator=(const KeepPluginEvents&) = delete;

  private:
    std::vector<TraceEvent>* outer_;
};

} // namespace vunt
