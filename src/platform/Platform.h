// The one interface through which the core reaches the outside world; backends implement it.
//
// The core calls Host() for every service below. A backend (backends/sdl, backends/headless)
// derives from Platform and is installed with SetHost before the core runs. Every service is pure
// virtual, so a backend that lacks one does not build; tests and fakes derive from NullPlatform
// (platform/NullPlatform.h), which gives each a harmless default. Only the C++ standard library
// appears in this header: the core includes it and nothing else of the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vunt {

struct Surface;
struct GammaRamp;
struct SetupForm;
class SetupDialogActions;

// A message of the window's queue, as the window procedure sees it.
enum class MessageType : std::uint8_t {
    KeyDown,       // code: Windows virtual-key code
    KeyUp,         // code: Windows virtual-key code
    Char,          // code: the typed character (8-bit)
    MouseMove,     // one mouse motion event
    LeftButton,    // left button pressed
    RightButton,   // right button pressed
    LeftButtonUp,  // left button released
    RightButtonUp, // right button released
    Deactivate,    // the window lost activation (focus)
    MusicEnd,      // the music service's end notice: the piece now playing has ended
    Close,     // the window is being closed from outside (window manager, end of a headless run)
    Terminate, // SIGTERM, SIGINT or SIGHUP: a polite end, ended like the exit sequence
};

struct Message {
    MessageType type;
    std::uint32_t code = 0;
};

// The red, green and blue bit masks of the display's 16-bit pixels (5-6-5 or 5-5-5).
struct PixelMasks {
    std::uint32_t red = 0xF800, green = 0x07E0, blue = 0x001F;
};

// A picture of the desktop in 8-bit RGB, row after row, three bytes a pixel.
struct DesktopImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// The format of PCM data handed to the sound buffer.
struct PcmFormat {
    int channels = 1;
    int samplesPerSecond = 22050;
    int bitsPerSample = 16;
};

// Local calendar date and time, as the status overlay shows it.
struct LocalTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, weekday = 0;
};

// A line of text rendered by the platform: width x height pixels, row after row, one byte of
// coverage a pixel (0 nothing, 255 fully inked).
struct TextBitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage;
};

// What became of a call into a picture plug-in; plug-ins run in a helper process of their own,
// so a broken one cannot take the saver down.
enum class PluginOutcome : std::uint8_t {
    Answered,  // the export ran and returned result
    NotLoaded, // the library could not (or may not) be loaded
    NoExport,  // the library lacks the export asked for
    Broke,     // the plug-in crashed, ended its process, overran its time or sent nothing usable
    Refused,   // the library or its folder is another user's or others may write it: not loaded
};

// What the copies that share the instance lock know of one another.
struct CopiesRecord {
    bool othersRunning = false; // another copy that joined runs now
    std::uint32_t unended = 0;  // copies that marked their start and have not ended cleanly
};

// The longest reason a plug-in's refusal carries back (UTF-8; longer ones are cut).
inline constexpr std::size_t kMaxPluginRefusalBytes = 512;
// A plug-in's reason as a reply carries it: read up to its NUL but never past the bound, and cut
// at the start of a character when it is longer. Empty for null.
inline std::string BoundedRefusal(const char* text) {
    if (text == nullptr) return {};
    std::size_t n = 0;
    while (n <= kMaxPluginRefusalBytes && text[n] != '\0') ++n;
    if (n <= kMaxPluginRefusalBytes) return std::string(text, n);
    n = kMaxPluginRefusalBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text, n);
}

// The answer of a plug-in call: IsSupported's or GetPicture's result and GetPicture's two blocks,
// each as many bytes as the plug-in allocated for it (empty for a null block).
struct PluginReply {
    PluginOutcome outcome = PluginOutcome::NotLoaded;
    int result = 0;
    std::vector<std::uint8_t> info, bits;
    // After IsSupported answered 0 or GetPicture failed: the plug-in's own words for why
    // (VuntPictureRefusal), at most kMaxPluginRefusalBytes; empty when it gave none. Text to show
    // a user, nothing more.
    std::string refusal;
};

// One entry of a folder listing.
struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// A job handed to StartWorker. Wait returns once it has run; destroying the handle waits too.
class WorkerJob {
  public:
    virtual ~WorkerJob() = default;
    virtual bool Done() = 0;
    virtual void Wait() = 0;
    // Asks the job to end soon: a plug-in call it is making ends at once, later ones fail (Broke).
    virtual void Cancel() {}
};

// Runs the job at once on the caller's thread: the StartWorker of platforms without workers.
inline std::unique_ptr<WorkerJob> RunJobAtOnce(const std::function<void()>& job) {
    class FinishedJob final : public WorkerJob {
      public:
        bool Done() override { return true; }
        void Wait() override {}
    };
    job();
    return std::make_unique<FinishedJob>();
}

class Platform {
  public:
    virtual ~Platform() = default;

    // --- time ---
    // The system's millisecond clock (wraps after 2^32 ms).
    virtual std::uint32_t ClockMs() = 0;
    // Waits until the millisecond clock is likely to have moved on by one tick; never long.
    virtual void WaitTick() = 0;
    // Waits until the millisecond clock reads ms (a frame's wait: one sleep, not one a tick);
    // returns at once when it already does or ms is behind it.
    virtual void SleepUntilMs(std::uint32_t ms) = 0;
    // Milliseconds of run time of this process (the status counter and the countdown).
    virtual std::uint32_t RunTimeMs() = 0;
    virtual LocalTime Now() = 0;
    // The value start-up seeds the random generator with: the millisecond clock (headless runs
    // may name another).
    virtual std::uint32_t RandomSeedValue() = 0;

    // --- window and display ---
    // Opens the saver's window (not yet shown); false when there is no display to open it on.
    virtual bool OpenWindow() = 0;
    virtual void ShowWindow() = 0;
    virtual void CloseWindow() = 0;
    // The screen's size in pixels before the saver takes it.
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;
    // The desktop as it looks now, before the saver's window covers it; false when none can be had.
    virtual bool DesktopSnapshot(DesktopImage& out) = 0;
    virtual PixelMasks DisplayMasks() = 0;
    // Whether the display has a gamma ramp; without one the gamma effects change only data.
    virtual bool HasGammaRamp() = 0;
    // Shows a finished 320 x 240 frame of 16-bit pixels in the layout of DisplayMasks(), each
    // channel mapped through the ramp (null: no ramp).
    virtual void Present(const Surface& frame, const GammaRamp* ramp) = 0;
    virtual void HideCursor() = 0;
    // Asks the monitor to go to its low-power state.
    virtual void MonitorLowPower() = 0;
    // While the monitor is off (its power state is not "on"), rests until it is on again, a
    // message waits or a short while has passed, and returns true; false at once while it is on.
    virtual bool RestWhileMonitorOff() = 0;

    // --- messages ---
    // Takes the next waiting message without blocking; false when none waits.
    virtual bool PollMessage(Message& out) = 0;
    // A message box on the desktop (used before the saver's window exists), answered with OK.
    virtual void DesktopMessageBox(const std::string& text, const std::string& caption) = 0;

    // --- text ---
    // Renders a line of UTF-8 text (Japanese included) pixelHeight pixels high in the saver's
    // font, for the texts the glyph strip cannot draw; false when it cannot be rendered.
    virtual bool RenderText(const std::string& utf8, int pixelHeight, TextBitmap& out) = 0;

    // --- sound ---
    virtual bool SoundOpen() = 0;
    // Loads PCM data into the one sound buffer, replacing what it held.
    virtual bool SoundLoad(const PcmFormat& format, const std::vector<std::uint8_t>& data) = 0;
    // Plays the sound buffer once from its start, as a static buffer plays: while it is still
    // sounding a play does nothing. True when this call started it.
    virtual bool SoundPlay() = 0;
    virtual void SoundClose() = 0;

    // --- music ---
    // Opens a music file by path (handed over as data, never as a command); false when it cannot.
    virtual bool MusicOpen(const std::string& path) = 0;
    // Plays the open music from its start; its end arrives as a MusicEnd message.
    virtual bool MusicPlay() = 0;
    virtual void MusicPause() = 0;
    virtual void MusicResume() = 0;
    virtual void MusicStop() = 0;
    virtual void MusicClose() = 0;

    // --- files, folders, libraries, process ---
    // The full path of the running executable.
    virtual std::string ExecutablePath() = 0;
    // The folder the program's files live in (see DESIGN: portable copy or the user's config).
    virtual std::string ProgramFolder() = 0;
    // Every entry of a folder (its full path given), "." and ".." included; false when it cannot
    // be listed.
    virtual bool ListFolder(const std::string& folder, std::vector<FolderEntry>& out) = 0;
    // The regular file at path opened for binary reading; null for anything else (a FIFO or a
    // device is refused, never waited on). The caller closes it with fclose.
    virtual std::FILE* OpenRegularFile(const std::string& path) = 0;
    // Writes bytes at the start of an existing regular file, leaving what follows; false for a
    // missing file, anything else, or a symlink (never followed).
    virtual bool WriteFileStart(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
    // Writes a whole file under a temporary name beside path and renames it into place (a symlink
    // at path is replaced, not followed); mode 0600 when ownerOnly, else 0644.
    virtual bool ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                             bool ownerOnly) = 0;
    // Asks the plug-in at pluginPath whether it decodes the picture at picturePath (IsSupported,
    // handed the picture opened for reading).
    virtual PluginReply PluginIsSupported(const std::string& pluginPath,
                                          const std::string& picturePath) = 0;
    // Decodes the picture at picturePath through the plug-in at pluginPath (GetPicture).
    virtual PluginReply PluginGetPicture(const std::string& pluginPath,
                                         const std::string& picturePath) = 0;
    // The single-instance lock of the program folder, the same whatever the environment: true
    // when this process now holds it alone (no other copy runs, in any mode).
    virtual bool AcquireInstanceLock() = 0;
    // The lock as the copies hold it that run as one saver (hosted copies, one per monitor):
    // shared with other such copies, refused while a copy holds it alone.
    virtual bool AcquireSharedInstanceLock() { return AcquireInstanceLock(); }
    virtual void ReleaseInstanceLock() = 0;
    // After a failed acquire: true when the lock could not be had at all (its file cannot be
    // made, say), false when another copy holds it.
    virtual bool InstanceLockUnusable() { return false; }
    // The record the copies sharing the lock keep of one another, read by Enter and stored by
    // Leave; in between no other copy enters, so start and end marks are made one at a time.
    // From a Leave with joined set this copy counts among the running ones for the others.
    // False when it cannot be entered. Without sharing, this copy is always the only one.
    virtual bool EnterCopiesRecord(CopiesRecord& record) {
        record = CopiesRecord{};
        return true;
    }
    virtual void LeaveCopiesRecord(const CopiesRecord& record, bool joined) {
        (void)record;
        (void)joined;
    }
    // The modal setup dialog over form (setup mode), its buttons running actions; returns when
    // it is closed. False when it cannot be shown (no display).
    virtual bool ShowSetupDialog(SetupForm& form, SetupDialogActions& actions) = 0;
    // Runs job on a worker thread so the frame thread goes on meanwhile; the job touches only
    // what its caller hands it until Wait.
    virtual std::unique_ptr<WorkerJob> StartWorker(std::function<void()> job) = 0;

    // --- diagnostics ---
    // Records an event of the current frame in the run's trace (headless runs); " key=value".
    // A value that carries a name or a path is escaped with TraceWord or TraceQuoted first.
    virtual void Trace(const std::string& key, const std::string& value) = 0;
    // Starts the trace line of the frame whose step is about to run in phase (its name).
    virtual void TraceFrame(const std::string& phase) = 0;
    // The run loop has ended; events since the last frame go on a last line, in phase.
    virtual void TraceRunEnd(const std::string& phase) = 0;
};

// The backend in use. Until a backend is installed, a NullPlatform.
Platform& Host();
// Installs a backend (not owned); null puts the default back.
void SetHost(Platform* platform);

} // namespace vunt
