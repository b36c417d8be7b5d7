// OpeningStep's title zoom and the loading pass LoadSettingsRest, in their fixed order.
#include "shell/Opening.h"

#include "display/Blit.h"
#include "display/Display.h"
#include "display/Gamma.h"
#include "display/Zoom.h"
#include "effects/Compose.h"
#include "effects/EffectChoice.h"
#include "effects/StatusOverlay.h"
#include "pictures/FolderScan.h"
#include "pictures/PictureLoad.h"
#include "platform/Platform.h"
#include "resources/BuiltIn.h"
#include "settings/Settings.h"
#include "shell/Music.h"
#include "shell/Shell.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace vunt {

OpeningState OpeningZoom;
LoadedState Loaded;

void ResetOpening() {
    OpeningZoom = OpeningState{};
}

void ResetLoaded() {
    if (Loaded.TextStream != nullptr) std::fclose(Loaded.TextStream);
    Loaded = LoadedState{};
}

namespace {

constexpr int kTypeLineLimit = 36;

void OpeningZoomFrame() {
    OpeningZoom.OpeningScale += OpeningZoom.OpeningScale >> 5;
    --OpeningZoom.OpeningCounter;
    GammaGreenBoost(30);
    const auto scale = static_cast<std::uint32_t>(OpeningZoom.OpeningScale >> 16);
    ZoomBlit(Display.BackBuffer.get(), 0, 0, 320, 240, Display.VuntPictureSurface.get(), 0, 0, 160,
             120, scale, scale, CopyKeyed);
    NoiseMosaic(Display.BackBuffer.get(), OpeningZoom.OpeningCounter, BasicColorPixel());
}

void CreateLoadingSurfaces() {
    CreateOffscreenSurface(Display.TextSurface, 320, 240);
    CreateOffscreenSurface(Display.NextPictureSurface, 320, 240);
    CreateOffscreenSurface(Display.TitleStripSurface, 320, 16);
    FillSurface(Display.TextSurface.get(), Display.ColorKey);
    FillSurface(Display.BackBuffer.get(), BasicColorPixel());
    FillSurface(Display.PrimarySurface.get(), BasicColorPixel());
}

bool NamesUserFile(const std::string& name) {
    return name != "default" && FileReadable(name);
}

void ReadTypeLine() {
    char line[kTypeLineLimit] = {};
    if (std::fgets(line, kTypeLineLimit, Loaded.TextStream) != nullptr) Loaded.TypeLine = line;
}

void OpenTypewriterText(const std::string& name) {
    if (NamesUserFile(name)) Loaded.TextStream = std::fopen(ProgramPath(name).c_str(), "rb");
    if (Loaded.TextStream == nullptr) {
        WriteMissingAsset("VuntScr.doc", "text", 111);
        Loaded.TextStream = std::fopen(ProgramPath("VuntScr.doc").c_str(), "rb");
    }
    if (Loaded.TextStream != nullptr) ReadTypeLine();
}

void OpenTouchSound(const std::string& name) {
    if (NamesUserFile(name)) {
        Loaded.TouchSoundPath = ProgramPath(name);
        return;
    }
    WriteMissingAsset("VuntScreenSaver.wav", "wave", 118);
    Loaded.TouchSoundPath = ProgramPath("VuntScreenSaver.wav");
}

void OpenBackMusic(const std::string& name) {
    Music.MusicEntry = name;
    if (NamesUserFile(name) && OpenPlaylist(ProgramPath(name))) return;
    WriteMissingAsset("VuntScreenSaver.mid", "sound", 115);
    Music.MusicEntry = "default";
}

void StartBackgroundMusic() {
    if (!Music.PlayBackMusic) return;
    if (Music.MusicEntry == "default") {
        MusicOpenPlay(ProgramPath("VuntScreenSaver.mid"));
    } else if (!Music.PlaylistEntries.empty()) {
        MusicOpenPlay(Music.MusicEntry);
        SongTitle.TitlePending = true;
    }
}

void ReadFlagsAndSpeeds(SettingsStream& s) {
    Compose.Auto_Word = ReadByteField(s) != 0;
    Compose.Polygon3D = ReadByteField(s) != 0;
    Loaded.PlaySound = ReadByteField(s) != 0;
    Music.PlayBackMusic = ReadByteField(s) != 0;
    // Without a readable text the typewriter has nothing to type.
    if (Loaded.TextStream == nullptr) Compose.Auto_Word = false;
    StartBackgroundMusic();
    Loaded.SpinSpeedXY = static_cast<std::uint8_t>(ReadNumberField(s));
    Loaded.SpinSpeedYZ = static_cast<std::uint8_t>(ReadNumberField(s));
    Loaded.SpinSpeedZX = static_cast<std::uint8_t>(ReadNumberField(s));
    Loaded.TypeSpeed = static_cast<std::uint8_t>(ReadNumberField(s));
}

void ReadEffectMasks(SettingsStream& s) {
    for (std::int32_t& mask : Compose.EffectMask) {
        mask = MakeEffectMask(static_cast<std::int8_t>(ReadByteField(s)));
    }
    ApplyEffectChoice();
}

void ReadBackgroundChange(SettingsStream& s) {
    Loaded.ChangeEnabled = true;
    Loaded.ChangeFolder = ReadTextField(s);
    Loaded.ChangeFolderCount =
        static_cast<std::uint16_t>(CountFolderFiles(Loaded.ChangeFolder, "*.*"));
    if (Loaded.ChangeFolderCount == 0) Loaded.ChangeEnabled = false;
    if (Loaded.ChangeFolder.empty()) Loaded.ChangeEnabled = false;
    Loaded.ChangeInterval = ReadNumberField(s);
    Loaded.MissType = ReadByteField(s) == 1;
    std::array<std::uint8_t, 8> flags{};
    for (std::uint8_t& flag : flags) flag = ReadByteField(s);
    BuildChangeModeList(flags);
}

void FinishLoading() {
    CloseSettingsFile(Shell.SettingsFile);
    Loaded.TypeDelayTarget = 4;
    const Rgb green = ReduceColor(0, Shell.BasicColorG, 0);
    LinePen.color = PackColor(0, green.g, 0);
    LinePen.created = true;
    Loaded.ChangeStart = Host().ClockMs();
    GammaGreenBoost(60000);
    Saver.SaverPhase = FadeIn;
}

} // namespace

void WriteMissingAsset(const std::string& name, const char* kind, int id) {
    const std::string path = ProgramPath(name);
    std::error_code error;
    if (std::filesystem::exists(path, error) || error) return;
    const std::span<const std::uint8_t> bytes = BuiltInResource(kind, id);
    if (bytes.empty()) return;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void BuildChangeModeList(const std::array<std::uint8_t, 8>& flags) {
    Loaded.ChangeModeList = {};
    Loaded.ChangeModeCount = 0;
    for (std::uint8_t mode = 0; mode < flags.size(); ++mode) {
        if (flags[mode] != 0) Loaded.ChangeModeList[Loaded.ChangeModeCount++] = mode;
    }
    if (Loaded.ChangeModeCount == 0) Loaded.ChangeModeCount = 1;
}

void OpeningStep() {
    BlitFast(Display.BackBuffer.get(), 0, 0, 320, 240, Display.WorkSurface.get(), 0, 0, CopyAll);
    if (OpeningZoom.OpeningCounter != 0) {
        OpeningZoomFrame();
    } else {
        LoadSettingsRest();
    }
}

void LoadSettingsRest() {
    CreateLoadingSurfaces();
    SettingsStream& s = Shell.SettingsFile;
    if (ReadByteField(s) == 0) Music.PlaylistPosition = 0;
    LoadPictureField(s, Display.BackPictureSurface, 107);
    LoadPictureField(s, Display.FontSurface, 106);
    Loaded.PolygonFile = ReadTextField(s);
    OpenTypewriterText(ReadTextField(s));
    OpenTouchSound(ReadTextField(s));
    OpenBackMusic(ReadTextField(s));
    ReadFlagsAndSpeeds(s);
    ReadEffectMasks(s);
    Overlay.toBlankScrTime = ReadNumberField(s);
    Overlay.DateView = ReadByteField(s) == 1;
    ReadBackgroundChange(s);
    FinishLoading();
}

} // namespace vunt
