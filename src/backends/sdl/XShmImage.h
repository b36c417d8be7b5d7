// A frame-sized image in memory shared with the X server (MIT-SHM), so a frame is handed over
// without being written through the socket.
#pragma once

#include <cstdint>

namespace vunt {

// Two shared 32-bit images used in turn (the server may still read the last one). Create fails
// where the server has no MIT-SHM or cannot attach (a remote display); then nothing is shared.
class SharedFrameImages {
  public:
    ~SharedFrameImages() { Destroy(); }
    bool Create(void* display, int width, int height);
    void Destroy();
    bool Ready() const { return display_ != nullptr; }
    // The pixels (0x00RRGGBB, width a row) of the image to fill next.
    std::uint32_t* NextPixels();
    // Copies the image last returned by NextPixels into drawable (a pixmap of the frame's size).
    void Put(unsigned long drawable, void* gc);

  private:
    struct Slot {
        void* image = nullptr;
        void* info = nullptr;
    };
    void* display_ = nullptr;
    Slot slots_[2];
    int next_ = 0, width_ = 0, height_ = 0;
};

} // namespace vunt
