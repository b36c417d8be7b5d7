// Presentation by the X server: the changed parts of the frame are uploaded at the frame's size
// and scaled by XRender.
#pragma once

#include "display/Present.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace vunt {

// Scales frames on the X server with a nearest-neighbour XRender transform, so the saver sends
// at most 320 x 240 pixels a frame instead of a whole screen: the way for a display without
// shared memory (a remote one). Open fails where the window is not an X11 one or the server lacks
// XRender.
class XRenderPresenter {
  public:
    ~XRenderPresenter() { Close(); }
    bool Open(SDL_Window* window);
    // Shows the changed parts of frame in target of the window (black around it); with repaint
    // the whole of it.
    void Present(const PresentedFrame& frame, int windowWidth, int windowHeight,
                 const SDL_Rect& target, bool repaint);
    void Close();
    bool IsOpen() const { return display_ != nullptr; }
    // Where the channels sit in the frame's pixels.
    static ScreenFormat Format() { return {}; }

  private:
    bool PrepareSource(int width, int height, bool& fresh);
    void SetScale(int width, int height, const SDL_Rect& target);
    void Upload(const PresentedFrame& frame, const FramePart& r);
    void Composite(const SDL_Rect& screen, const SDL_Rect& target);
    void FillBars(int windowWidth, int windowHeight, const SDL_Rect& target);

    void* display_ = nullptr;
    unsigned long window_ = 0, pixmap_ = 0, source_ = 0, destination_ = 0;
    void* gc_ = nullptr;
    int width_ = 0, height_ = 0;
    SDL_Rect scaledTo_{};
    std::vector<std::uint32_t> upload_; // the rectangle being uploaded, in screen pixels
};

} // namespace vunt
