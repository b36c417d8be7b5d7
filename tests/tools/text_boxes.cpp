// A helper of the Wine text test: draws the touch sound's four in-screen message boxes with the
// system's text renderer, writes each frame as a PNG and compares it with another system's.
#include "backends/headless/HeadlessPlatform.h"
#include "backends/headless/Png.h"
#include "display/Blit.h"
#include "display/Present.h"
#include "pictures/PictureLoad.h"
#include "shell/InScreenBox.h"
#include "shell/MessageBox.h"
#include "shell/ProcessState.h"
#include "sound/TouchSound.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The frame as RGB, as the headless dump writes it.
std::vector<std::uint8_t> FrameRgb(const vunt::Surface& frame) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame.width) * frame.height * 3);
    const vunt::GammaRamp identity = vunt::IdentityGammaRamp();
    vunt::ConvertFrameToRgb(frame, vunt::Display.Layout, &identity, rgb.data());
    return rgb;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    bool Inked(int x, int y) const { // the text's white, the box's frame aside
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    bool Drawn(int x, int y) const {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return p[0] != 0 || p[1] != 0 || p[2] != 0;
    }
};

struct Bounds {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool operator==(const Bounds&) const = default;
};

// The rectangle of everything drawn over the black frame: the box.
Bounds BoxBounds(const Picture& p) {
    Bounds b;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.Drawn(x, y)) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

int InkIn(const Picture& p, int left, int right, int top, int bottom) {
    int ink = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, p.width); ++x) ink += p.Inked(x, y);
    return ink;
}

// The code points of a UTF-8 text, each as its own UTF-8 sequence.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80 && !out.empty())
            out.back() += static_cast<char>(c);
        else
            out.emplace_back(1, static_cast<char>(c));
    }
    return out;
}

// The other system's box against this one's: the same box, the text's ink within a tenth, and
// ink in every character's cell (cells as this system's renderer advances them). True when
// they agree; prints a line either way.
bool SameBox(vunt::Platform& platform, const std::string& text, const Picture& mine,
             const Picture& theirs, int n) {
    const Bounds box = BoxBounds(mine);
    const int top = box.top + 24, bottom = top + 16; // the text's line in the box
    const int ours = InkIn(mine, box.left + 1, box.right, top, bottom);
    const int other = InkIn(theirs, box.left + 1, box.right, top, bottom);
    const int width = vunt::TextWidth(text, 36);
    int x = (mine.width - width) / 2;
    int cells = 0, empty = 0;
    for (const std::string& c : Characters(text)) {
        vunt::TextBitmap glyph;
        platform.RenderText(c, 16, glyph);
        if (InkIn(mine, x, x + glyph.width, top, bottom) > 0) {
            ++cells;
            if (InkIn(theirs, x, x + glyph.width, top, bottom) == 0) ++empty;
        }
        x += glyph.width;
    }
    const bool sameBox = BoxBounds(theirs) == box;
    const bool closeInk = std::abs(other - ours) * 10 <= ours;
    std::printf("box-%d: bounds %s, ink %d and %d, %d of %d cells empty\n", n,
                sameBox ? "equal" : "differ", ours, other, empty, cells);
    return sameBox && closeInk && empty == 0 && cells > 0;
}

} // namespace

// Usage: text-boxes FOLDER [OTHER]; writes FOLDER/box-1.png to box-4.png and prints each text's
// width; with OTHER, compares each box with OTHER's box of the same name.
int main(int argc, char** argv) {
    using namespace vunt;
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: text-boxes FOLDER [OTHER]\n");
        return 2;
    }
    ResetProcessState();
    HeadlessPlatform platform;
    SetHost(&platform);
    InitDisplay();
    ReadPixelFormat();
    LoadBitmapResource(Display.FontSurface, 106);
    int failures = 0, n = 0;
    for (WaveFault fault :
         {WaveFault::None, WaveFault::NotRiffWave, WaveFault::NoFmtChunk, WaveFault::NoDataChunk}) {
        const SoundMessage message = WaveFaultMessage(fault);
        Surface* frame = Display.PrimarySurface.get();
        FillRect(frame, 0, 0, frame->width, frame->height, 0);
        DrawMessageBox(frame, message.text, message.caption);
        const std::string path = std::string(argv[1]) + "/box-" + std::to_string(++n) + ".png";
        if (!WritePng(path, frame->width, frame->height, FrameRgb(*frame))) ++failures;
        TextBitmap line;
        const bool rendered = platform.RenderText(message.text, 16, line);
        std::printf("box-%d rendered=%d width=%d height=%d\n", n, rendered ? 1 : 0, line.width,
                    line.height);
        if (argc != 3) continue;
        Picture mine{frame->width, frame->height, FrameRgb(*frame)}, theirs;
        const std::string other = std::string(argv[2]) + "/box-" + std::to_string(n) + ".png";
        if (!ReadPng(other, theirs.width, theirs.height, theirs.rgb) ||
            theirs.width != mine.width || theirs.height != mine.height) {
            std::printf("box-%d: no picture of its size in %s\n", n, other.c_str());
            ++failures;
        } else if (!SameBox(platform, message.text, mine, theirs, n)) {
            ++failures;
        }
    }
    ReleaseDisplay();
    SetHost(nullptr);
    return failures == 0 ? 0 : 1;
}
