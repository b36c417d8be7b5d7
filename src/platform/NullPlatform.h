// A Platform whose every service is a harmless default: the base of test fakes, and the host
// until a backend is installed.
#pragma once

#include "platform/Platform.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace vunt {

class NullPlatform : public Platform {
  public:
    std::uint32_t ClockMs() override { return 0; }
    void WaitTick() override {}
    // Returns without waiting, and the clock stays at 0, so a caller looping until ClockMs moves
    // on needs a derived class that advances it.
    void SleepUntilMs(std::uint32_t) override {}
    // Goes through the virtual ClockMs, so a fake that overrides the clock alone moves the run
    // time as well; RandomSeedValue does the same.
    std::uint32_t RunTimeMs() override { return ClockMs(); }
    // The member defaults of LocalTime make this midnight on 1 January 1970.
    LocalTime Now() override { return {}; }
    std::uint32_t RandomSeedValue() override { return ClockMs(); }
    bool OpenWindow() override { return true; }
    void ShowWindow() override {}
    void CloseWindow() override {}
    int ScreenWidth() override { return 320; }
    int ScreenHeight() override { return 240; }
    bool DesktopSnapshot(DesktopImage& out) override {
        (void)out;
        return false;
    }
    // The defaults of PixelMasks apply: 0xF800, 0x07E0 and 0x001F, the 5-6-5 layout.
    PixelMasks DisplayMasks() override { return {}; }
    bool HasGammaRamp() override { return true; }
    void Present(const Surface& frame, const GammaRamp* ramp) override {
        (void)frame;
        (void)ramp;
    }
    void HideCursor() override {}
    void MonitorLowPower() override {}
    bool RestWhileMonitorOff() override { return false; }
    bool PollMessage(Message& out) override {
        (void)out;
        return false;
    }
    void DesktopMessageBox(const std::string& text, const std::string& caption) override {
        (void)text;
        (void)caption;
    }
    bool RenderText(const std::string& utf8, int pixelHeight, TextBitmap& out) override {
        (void)utf8;
        (void)pixelHeight;
        (void)out;
        return false;
    }
    bool SoundOpen() override { return false; }
    bool SoundLoad(const PcmFormat& format, const std::vector<std::uint8_t>& data) override {
        (void)format;
        (void)data;
        return false;
    }
    bool SoundPlay() override { return false; }
    void SoundClose() override {}
    bool MusicOpen(const std::string& path) override {
        (void)path;
        return false;
    }
    bool MusicPlay() override { return false; }
    void MusicPause() override {}
    void MusicResume() override {}
    void MusicStop() override {}
    void MusicClose() override {}
    std::string ExecutablePath() override { return {}; }
    std::string ProgramFolder() override { return {}; }
    bool ListFolder(const std::string& folder, std::vector<FolderEntry>& out) override {
        (void)folder;
        (void)out;
        return false;
    }
    // Files through the standard library, so that fakes read and write real files.
    std::FILE* OpenRegularFile(const std::string& path) override {
        std::error_code error;
        // The check comes before the open because opening a FIFO for reading can block until a
        // writer appears. The error_code overload turns a failed lookup into a null result instead
        // of an exception.
        if (!std::filesystem::is_regular_file(path, error)) return nullptr;
        return std::fopen(path.c_str(), "rb");
    }
    bool WriteFileStart(const std::string& path, std::span<const std::uint8_t> bytes) override {
        std::error_code error;
        // symlink_status looks at the link itself, so a symlink counts as not regular and is
        // refused even when its target is a regular file.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
            return false;
        // Opening with in and out together neither creates nor truncates the file: writing 4 bytes
        // to a 10-byte file leaves the last 6 as they were.
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        file.close();
        // Asked after close, so a failed open, write or final flush all end in false.
        return !file.fail();
    }
    bool ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                     bool ownerOnly) override {
        // The temporary file lies in the same folder as path, so the rename stays within one file
        // system and path keeps its old content until then.
        const std::string temp = path + ".new";
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        std::error_code error;
        if (ownerOnly)
            std::filesystem::permissions(
                temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                error);
        if (!out.fail() && !error) std::filesystem::rename(temp, path, error);
        // Settled before the clean-up, since remove reuses error and would overwrite the outcome
        // of the rename.
        const bool replaced = !out.fail() && !error;
        if (!replaced) std::filesystem::remove(temp, error);
        return replaced;
    }
    PluginReply PluginIsSupported(const std::string& pluginPath,
                                  const std::string& picturePath) override {
        (void)pluginPath;
        (void)picturePath;
        return {};
    }
    PluginReply PluginGetPicture(const std::string& pluginPath,
                                 const std::string& picturePath) override {
        (void)pluginPath;
        (void)picturePath;
        return {};
    }
    bool AcquireInstanceLock() override { return true; }
    void ReleaseInstanceLock() override {}
    std::unique_ptr<WorkerJob> StartWorker(std::function<void()> job) override {
        // The job has returned by now, so Done on the handle is true at once and Wait has nothing
        // to wait for.
        return RunJobAtOnce(job);
    }
    bool ShowSetupDialog(SetupForm& form, SetupDialogActions& actions) override {
        (void)form;
        (void)actions;
        return false;
    }
    void Trace(const std::string& key, const std::string& value) override {
        (void)key;
        (void)value;
    }
    void TraceFrame(const std::string& phase) override { (void)phase; }
    void TraceRunEnd(const std::string& phase) override { (void)phase; }
};

} // namespace vunt
