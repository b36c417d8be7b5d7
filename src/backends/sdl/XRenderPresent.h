// Presentation by the X server: the frame is uploaded at its own size and scaled by XRender.
#pragma once

#include "backends/sdl/XShmImage.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace vunt {

// Scales frames on the X server with a nearest-neighbour XRender transform, so the saver sends
// 320 x 240 pixels a frame instead of a whole screen. Open fails where the window is not an X11
// one or the server lacks XRender.
class XRenderPresenter {
  public:
    ~XRenderPresenter() { Close(); }
    bool Open(SDL_Window* window);
    // Shows the width x height RGB frame in target of the window (black around it).
    void Present(const std::uint8_t* rgb, int width, int height, int windowWidth, int windowHeight,
                 const SDL_Rect& target);
    void Close();
    bool IsOpen() const { return display_ != nullptr; }

  private:
    bool PrepareSource(int width, int height);
    void SetScale(int width, int height, const SDL_Rect& target);
    void PutThroughSocket(int width, int height);

    void* display_ = nullptr;
    unsigned long window_ = 0, pixmap_ = 0, source_ = 0, destination_ = 0;
    void* gc_ = nullptr;
    int depth_ = 24, width_ = 0, height_ = 0;
    SDL_Rect scaledTo_{};
    std::vector<std::uint32_t> pixels_; // the frame when it goes through the socket
    SharedFrameImages shared_;
};

} // namespace vunt
