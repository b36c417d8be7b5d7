// MIT-SHM images: shared memory segments attached by the X server, created and released in pairs.
#include "backends/sdl/XShmImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace vunt {

namespace {

bool AttachFailed = false;

int NoteAttachError(Display*, XErrorEvent*) {
    AttachFailed = true;
    return 0;
}

// One shared image; false (nothing left behind) when a step fails.
bool CreateSlot(Display* display, int width, int height, XImage*& image, XShmSegmentInfo*& info) {
    const int screen = DefaultScreen(display);
    info = new XShmSegmentInfo{};
    image = XShmCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, nullptr, info,
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr || image->bits_per_pixel != 32) {
        if (image != nullptr) XDestroyImage(image);
        delete info;
        return false;
    }
    info->shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                         IPC_CREAT | 0600);
    void* memory = info->shmid >= 0 ? shmat(info->shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (memory == reinterpret_cast<void*>(-1)) {
        if (info->shmid >= 0) shmctl(info->shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        delete info;
        return false;
    }
    info->shmaddr = image->data = static_cast<char*>(memory);
    info->readOnly = True;
    AttachFailed = false;
    XErrorHandler previous = XSetErrorHandler(NoteAttachError);
    const bool attached = XShmAttach(display, info) && (XSync(display, False), !AttachFailed);
    XSetErrorHandler(previous);
    shmctl(info->shmid, IPC_RMID, nullptr); // freed once both sides have detached
    if (!attached) {
        shmdt(info->shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        delete info;
        return false;
    }
    return true;
}

} // namespace

bool SharedFrameImages::Create(void* display, int width, int height) {
    Destroy();
    auto* d = static_cast<Display*>(display);
    if (d == nullptr || !XShmQueryExtension(d)) return false;
    display_ = display;
    width_ = width;
    height_ = height;
    for (Slot& slot : slots_) {
        XImage* image = nullptr;
        XShmSegmentInfo* info = nullptr;
        if (!CreateSlot(d, width, height, image, info)) {
            Destroy();
            return false;
        }
        slot = {image, info};
    }
    return true;
}

void SharedFrameImages::Destroy() {
    auto* display = static_cast<Display*>(display_);
    for (Slot& slot : slots_) {
        if (slot.image == nullptr) continue;
        auto* info = static_cast<XShmSegmentInfo*>(slot.info);
        auto* image = static_cast<XImage*>(slot.image);
        XShmDetach(display, info);
        XSync(display, False);
        shmdt(info->shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        delete info;
        slot = {};
    }
    display_ = nullptr;
}

std::uint32_t* SharedFrameImages::NextPixels() {
    next_ ^= 1;
    return reinterpret_cast<std::uint32_t*>(static_cast<XImage*>(slots_[next_].image)->data);
}

void SharedFrameImages::Put(unsigned long drawable, void* gc) {
    XShmPutImage(static_cast<Display*>(display_), drawable, static_cast<GC>(gc),
                 static_cast<XImage*>(slots_[next_].image), 0, 0, 0, 0,
                 static_cast<unsigned>(width_), static_cast<unsigned>(height_), False);
}

} // namespace vunt
