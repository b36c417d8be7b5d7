// Picture loading into surface slots from BMP files, built-in bitmaps and picture plug-ins.
#include "pictures/PictureLoad.h"

#include "common/FileIo.h"
#include "common/ProgramFolder.h"
#include "common/Trace.h"
#include "display/Display.h"
#include "display/Stretch.h"
#include "pictures/BmpReader.h"
#include "pictures/FolderScan.h"
#include "platform/Platform.h"
#include "resources/BuiltIn.h"
#include "vunt/picture_plugin.h"

#include <cstdio>

namespace vunt {

std::string PluginFolder;

void ResetPluginFolder() {
    PluginFolder.clear();
}

namespace {

constexpr int kGlyphStripId = 106, kBackgroundId = 107;

thread_local std::vector<TraceEvent>* KeptPluginEvents = nullptr;
thread_local std::vector<PictureTrial>* RecordedTrials = nullptr;

// The trial of path being recorded: the last one when it is path's, else a new one; null while
// nothing is recorded.
PictureTrial* TrialOf(const std::string& path, bool fresh) {
    if (RecordedTrials == nullptr) return nullptr;
    if (fresh || RecordedTrials->empty() || RecordedTrials->back().path != path)
        RecordedTrials->emplace_back().path = path;
    return &RecordedTrials->back();
}

void NoteAnswer(PictureTrial* trial, const std::string& plugin, bool getPicture,
                const PluginReply& reply) {
    if (trial == nullptr) return;
    trial->answers.push_back({plugin, getPicture, reply.outcome, reply.result, reply.refusal});
}

// The event of a plug-in call that did not answer: refused (another user's) or broke.
void PluginEvent(const PluginReply& reply, const std::string& plugin) {
    if (reply.outcome != PluginOutcome::Refused && reply.outcome != PluginOutcome::Broke) return;
    TraceEvent event{"plugin", (reply.outcome == PluginOutcome::Refused ? "refused:" : "broke:") +
                                   TraceWord(plugin)};
    if (KeptPluginEvents != nullptr) {
        KeptPluginEvents->push_back(std::move(event));
    } else {
        Host().Trace(event.key, event.value);
    }
}

// Makes a width x height picture surface in the slot (colour key set) and stretches pic onto it,
// its alpha flattened by rule first. Every picture from a file is decoded already sampled to the
// slot's size by the stretch's own nearest-pixel rule, so the stretch is 1:1: flattening the
// sampled pixels is exactly flattening the whole picture and then stretching (the nearest-pixel
// stretch copies whole pixels, never mixes them), and it costs one step a pixel of the slot.
int FillSlot(SurfaceSlot& slot, RgbPicture& pic, int width, int height, Transparency rule) {
    FlattenAlpha(pic, rule);
    CreateOffscreenSurface(slot, width, height);
    if (!slot) return 0;
    StretchRgb(slot.get(), pic.rgb.data(), pic.width, pic.height, pic.width * 3,
               StretchMode::ColorOnColor);
    return 1;
}

std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

// The sizes of a plug-in's info and bits blocks, worked out from the header they start with;
// false when the header is broken or claims more than the info block holds.
bool PluginBlockSizes(const std::vector<std::uint8_t>& block, std::size_t& infoSize,
                      std::size_t& bitsSize) {
    if (block.size() < 40) return false;
    const std::uint8_t* info = block.data();
    std::uint32_t size = Le32(info);
    if (size != 40 && size != 52 && size != 56 && size != 108 && size != 124) return false;
    std::int64_t width = static_cast<std::int32_t>(Le32(info + 4));
    std::int64_t height = static_cast<std::int32_t>(Le32(info + 8));
    int bpp = info[14] | (info[15] << 8);
    std::uint32_t compression = Le32(info + 16);
    std::uint32_t colorsUsed = Le32(info + 32);
    if (height < 0) height = -height;
    if (width < 1 || height < 1 || width > kMaxBmpSide || height > kMaxBmpSide) return false;
    if (bpp < 1 || bpp > 32) return false;
    // A 40-byte header is followed by the masks: three, or four with the alpha mask.
    if (size == 40 && compression == VUNT_BI_BITFIELDS)
        infoSize = size + 12;
    else if (size == 40 && compression == VUNT_BI_ALPHABITFIELDS)
        infoSize = size + 16;
    else
        infoSize = size;
    if (bpp <= 8) {
        std::uint32_t full = 1u << bpp;
        infoSize += 4 * ((colorsUsed == 0 || colorsUsed > full) ? full : colorsUsed);
    }
    // biSizeImage is the size of the bits block; only uncompressed rows may leave it 0.
    std::uint32_t sizeImage = Le32(info + 20);
    bool compressed = compression == VUNT_BI_RLE8 || compression == VUNT_BI_RLE4;
    if (sizeImage != 0 || compressed) {
        bitsSize = sizeImage;
    } else {
        bitsSize = static_cast<std::size_t>((width * bpp + 31) / 32 * 4 * height);
    }
    return infoSize <= block.size();
}

// The picture of a plug-in's blocks, sampled to width x height; both blocks are bounded by the
// bytes the plug-in handed back, so a header that claims more than its blocks hold is refused.
bool DecodePluginPicture(const PluginReply& reply, int width, int height, RgbPicture& pic) {
    std::size_t infoSize = 0, bitsSize = 0;
    if (!PluginBlockSizes(reply.info, infoSize, bitsSize) || bitsSize > reply.bits.size())
        return false;
    return DecodeDibSampled({reply.info.data(), infoSize}, {reply.bits.data(), bitsSize}, width,
                            height, pic);
}

} // namespace

bool EndsInBmp(const std::string& name) {
    return name.size() >= 3 && name.compare(name.size() - 3, 3, "bmp") == 0;
}

void LoadPictureField(const std::string& path, SurfaceSlot& slot, int builtInId) {
    int width = builtInId == kGlyphStripId ? 1016 : 320;
    int height = builtInId == kGlyphStripId ? 16 : 240;
    const Transparency rule =
        builtInId == kBackgroundId ? Transparency::OverBlack : Transparency::ColorKey;
    if (!NamesUserFile(path)) {
        LoadBitmapResource(slot, builtInId);
        return;
    }
    if (EndsInBmp(path)) {
        if (!LoadBitmapFile(slot, path, width, height, rule)) LoadBitmapResource(slot, builtInId);
        return;
    }
    std::string plugin = FindPicturePlugin(path, PluginFolder);
    if (!LoadPluginPicture(slot, path, plugin, width, height, rule))
        LoadBitmapResource(slot, builtInId);
}

int LoadBitmapFile(SurfaceSlot& slot, const std::string& path, int width, int height,
                   Transparency rule) {
    slot.reset();
    PictureTrial* trial = TrialOf(path, true);
    if (trial != nullptr) trial->bmp = true;
    std::FILE* file = OpenReadFile(ProgramPath(path));
    if (file == nullptr) {
        if (trial != nullptr) trial->unreadable = true;
        return 0;
    }
    RgbPicture pic;
    const bool decoded = DecodeBmpSampled(file, width, height, pic);
    std::fclose(file);
    if (!decoded) return 0;
    const int filled = FillSlot(slot, pic, width, height, rule);
    if (trial != nullptr) trial->shown = filled != 0;
    return filled;
}

int LoadBitmapResource(SurfaceSlot& slot, int builtInId) {
    slot.reset();
    RgbPicture pic;
    if (!DecodeBmp(BuiltInResource("bitmap", builtInId), pic)) return 0;
    return FillSlot(slot, pic, pic.width, pic.height, Transparency::ColorKey);
}

std::string FindPicturePlugin(const std::string& path, const std::string& folder) {
    FolderScan scan;
    std::string listFolder = folder.empty() ? ExecutableFolder() : folder;
    std::string picturePath = ProgramPath(path);
    std::string found;
    PictureTrial* trial = TrialOf(path, true);
    for (std::string name = NextFolderFile(scan, listFolder, "*.spi", false); !name.empty();
         name = NextFolderFile(scan, listFolder, "*.spi", false)) {
        std::string pluginPath = JoinPath(scan.folder, name);
        PluginReply reply = Host().PluginIsSupported(pluginPath, picturePath);
        PluginEvent(reply, pluginPath);
        NoteAnswer(trial, pluginPath, false, reply);
        // A plug-in that cannot be loaded, lacks the export or breaks ends the search.
        if (reply.outcome != PluginOutcome::Answered) break;
        if (reply.result != 0) {
            found = pluginPath;
            break;
        }
    }
    CloseFolderScan(scan);
    if (trial != nullptr) trial->plugin = found;
    return found;
}

int LoadPluginPicture(SurfaceSlot& slot, const std::string& path, const std::string& plugin,
                      int width, int height, Transparency rule) {
    if (plugin.empty()) return 0;
    PluginReply reply = Host().PluginGetPicture(ProgramPath(plugin), ProgramPath(path));
    PluginEvent(reply, ProgramPath(plugin));
    PictureTrial* trial = TrialOf(path, false);
    NoteAnswer(trial, ProgramPath(plugin), true, reply);
    if (reply.outcome != PluginOutcome::Answered || reply.result != VUNT_PICTURE_OK) return 0;
    RgbPicture pic;
    if (!DecodePluginPicture(reply, width, height, pic)) {
        if (trial != nullptr) trial->brokenBlocks = true;
        return 0;
    }
    slot.reset();
    const int filled = FillSlot(slot, pic, width, height, rule);
    if (trial != nullptr) trial->shown = filled != 0;
    return filled;
}

KeepPluginEvents::KeepPluginEvents(std::vector<TraceEvent>& events) : outer_(KeptPluginEvents) {
    KeptPluginEvents = &events;
}

KeepPluginEvents::~KeepPluginEvents() {
    KeptPluginEvents = outer_;
}

RecordPictureTrials::RecordPictureTrials(std::vector<PictureTrial>& trials)
    : outer_(RecordedTrials) {
    RecordedTrials = &trials;
}

RecordPictureTrials::~RecordPictureTrials() {
    RecordedTrials = outer_;
}

} // namespace vunt
