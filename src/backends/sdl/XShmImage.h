// Presentation through MIT-SHM: frames scaled here into an image in memory shared with the X
// server, and only the parts that changed copied onto the window.
#pragma once

#include "display/Present.h"
#include "display/Scaler.h"

#include <SDL.h>

#include <vector>

namespace vunt {

// Scales frames on the client into a shared image of the frame's place on the window and puts
// the changed rectangles of it, so that the X server only copies pixels. The image keeps the last
// frame, so only the pixels that changed are scaled again, and the puts cover them in cells of
// kPutCell frame pixels: the server's copy costs by the pixel more than by the put. It talks to the
// server on a connection of its own, which carries the completion of each put (the image is not
// written while the server may still read it) and the window's exposures. Open fails where the
// server has no MIT-SHM, cannot attach (a remote display) or the window's visual has no 8-bit
// channels.
class XShmPresenter {
  public:
    static constexpr int kPutCell = 4;
    ~XShmPresenter() { Close(); }
    // Opens the presenter on the window, with an image for frames shown width x height.
    bool Open(unsigned long window, int width, int height);
    void Close();
    bool IsOpen() const { return display_ != nullptr; }
    // Where the channels sit in the window's pixels.
    ScreenFormat Format() const { return format_; }
    // Shows the changed parts of frame in target of the window (windowWidth x windowHeight, black
    // around target); with repaint, or when the window was exposed, the whole of it.
    void Present(const PresentedFrame& frame, int windowWidth, int windowHeight,
                 const SDL_Rect& target, bool repaint);
    // The rectangles of the window that the last Present put, in the order put.
    const std::vector<SDL_Rect>& LastPuts() const { return puts_; }
    // Waits until the server has read the image of the last put, so that the frame is on the
    // screen (before the next put changes the image, or before a test looks at the screen).
    void AwaitCompletion();

  private:
    void ReadEvents();
    bool PrepareImage(int width, int height);
    void DestroyImage();
    void Put(const SDL_Rect& r, bool last);
    void FillBars(int windowWidth, int windowHeight, const SDL_Rect& target);

    void* display_ = nullptr;
    unsigned long window_ = 0;
    void* gc_ = nullptr;
    void* visual_ = nullptr;
    int depth_ = 24;
    ScreenFormat format_;
    int completionType_ = 0;
    bool pending_ = false; // a put whose completion has not arrived
    bool exposed_ = false; // the window lost pixels since the last whole put
    void* image_ = nullptr;
    void* segment_ = nullptr;
    SDL_Rect target_{};
    NearestScaler scaler_;
    SpanCover cover_;
    std::vector<SDL_Rect> puts_;
};

} // namespace vunt
