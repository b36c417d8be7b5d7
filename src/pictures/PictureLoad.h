// Loading pictures into surface slots: BMP files, built-in bitmaps and plug-in decoded files.
#pragma once

#include "display/Surface.h"
#include "pictures/Transparency.h"
#include "platform/Platform.h"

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

// One plug-in call made for a picture and what came back.
struct PluginAnswer {
    std::string plugin;      // the plug-in's path
    bool getPicture = false; // GetPicture; otherwise IsSupported
    PluginOutcome outcome = PluginOutcome::NotLoaded;
    int result = 0;
    std::string refusal; // the plug-in's own words, when it refused
};
// What the loaders did with one picture file: the reader it went to and how that ended.
struct PictureTrial {
    std::string path;
    bool bmp = false;          // LoadBitmapFile; otherwise the plug-ins
    bool shown = false;        // decoded into its slot
    bool unreadable = false;   // the file could not be opened
    bool brokenBlocks = false; // a plug-in's GetPicture succeeded with blocks that are no picture
    std::string plugin;        // the plug-in that accepted it, empty for none
    std::vector<PluginAnswer> answers; // every plug-in call, in order
};
// While one lives, each picture this thread's loaders try (LoadBitmapFile, or FindPicturePlugin
// with the LoadPluginPicture that follows it) adds its trial to trials.
class RecordPictureTrials {
  public:
    explicit RecordPictureTrials(std::vector<PictureTrial>& trials);
    ~RecordPictureTrials();
    RecordPictureTrials(const RecordPictureTrials&) = delete;
    RecordPictureTrials& operator=(const RecordPictureTrials&) = delete;

  private:
    std::vector<PictureTrial>* outer_;
};

} // namespace vunt
