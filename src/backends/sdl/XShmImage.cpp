// MIT-SHM presentation: a shared image of the frame's place on the window, scaled into here, and
// puts of its changed rectangles, each awaited before the image is written again.
#include "backends/sdl/XShmImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

namespace vunt {

namespace {

bool AttachFailed = false;

int NoteAttachError(::Display*, XErrorEvent*) {
    AttachFailed = true;
    return 0;
}

::Display* Dpy(void* display) {
    return static_cast<::Display*>(display);
}

// The shift of a channel mask of 8 bits on a byte boundary; -1 for any other mask.
int ByteShift(unsigned long mask) {
    for (int shift = 0; shift <= 24; shift += 8)
        if (mask == 0xFFul << shift) return shift;
    return -1;
}

// A shared image; null (nothing left behind) when a step fails.
XImage* CreateSharedImage(::Display* display, Visual* visual, int depth, int width, int height,
                          XShmSegmentInfo*& info) {
    info = new XShmSegmentInfo{};
    XImage* image =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, info,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr || image->bits_per_pixel != 32) {
        if (image != nullptr) XDestroyImage(image);
        delete info;
        return nullptr;
    }
    info->shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                         IPC_CREAT | 0600);
    void* memory = info->shmid >= 0 ? shmat(info->shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (memory == reinterpret_cast<void*>(-1)) {
        if (info->shmid >= 0) shmctl(info->shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        delete info;
        return nullptr;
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
        return nullptr;
    }
    return image;
}

} // namespace

bool XShmPresenter::Open(unsigned long window, int width, int height) {
    Close();
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XWindowAttributes a{};
    int red = -1, green = -1, blue = -1;
    if (XShmQueryExtension(display) && XGetWindowAttributes(display, window, &a) &&
        a.visual != nullptr &&
        (a.visual->c_class == TrueColor || a.visual->c_class == DirectColor) && a.depth == 24) {
        red = ByteShift(a.visual->red_mask);
        green = ByteShift(a.visual->green_mask);
        blue = ByteShift(a.visual->blue_mask);
    }
    if (red < 0 || green < 0 || blue < 0) {
        XCloseDisplay(display);
        return false;
    }
    display_ = display;
    window_ = window;
    visual_ = a.visual;
    depth_ = a.depth;
    format_ = {red, green, blue};
    completionType_ = XShmGetEventBase(display) + ShmCompletion;
    gc_ = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, static_cast<GC>(gc_),
                   0); // black (SDL gives its colormap a linear ramp)
    XSelectInput(display, window, ExposureMask);
    // A server that cannot attach our memory (a remote one) is found out here, not at the first
    // frame.
    if (!PrepareImage(std::max(width, 1), std::max(height, 1))) {
        Close();
        return false;
    }
    return true;
}

void XShmPresenter::Close() {
    if (display_ == nullptr) return;
    DestroyImage();
    XFreeGC(Dpy(display_), static_cast<GC>(gc_));
    XCloseDisplay(Dpy(display_));
    display_ = nullptr;
    gc_ = nullptr;
    visual_ = nullptr;
    window_ = 0;
    pending_ = exposed_ = false;
    target_ = {};
    puts_.clear();
}

bool XShmPresenter::PrepareImage(int width, int height) {
    auto* image = static_cast<XImage*>(image_);
    if (image != nullptr && image->width == width && image->height == height) return true;
    DestroyImage();
    XShmSegmentInfo* info = nullptr;
    image_ = CreateSharedImage(Dpy(display_), static_cast<Visual*>(visual_), depth_, width, height,
                               info);
    segment_ = image_ != nullptr ? info : nullptr;
    return image_ != nullptr;
}

void XShmPresenter::DestroyImage() {
    if (image_ == nullptr) return;
    ::Display* display = Dpy(display_);
    auto* info = static_cast<XShmSegmentInfo*>(segment_);
    auto* image = static_cast<XImage*>(image_);
    XShmDetach(display, info);
    XSync(display, False);
    shmdt(info->shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    delete info;
    image_ = segment_ = nullptr;
    pending_ = false;
}

// Takes the events that have come in without waiting: put completions and exposures. The
// connection is read once; the events that read brought are then taken from the queue.
void XShmPresenter::ReadEvents() {
    ::Display* display = Dpy(display_);
    for (int queued = XEventsQueued(display, QueuedAfterReading); queued > 0;
         queued = XEventsQueued(display, QueuedAlready)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == completionType_) pending_ = false;
        if (event.type == Expose) exposed_ = true;
    }
}

// The server reads the image of a put until it sends its completion; waits for that, which
// is mostly there already. A put that failed (the host's window gone) sends none: the wait
// ends with every request answered.
void XShmPresenter::AwaitCompletion() {
    if (!pending_) return;
    ReadEvents();
    if (!pending_) return;
    XSync(Dpy(display_), False);
    ReadEvents();
    pending_ = false;
}

void XShmPresenter::Put(const SDL_Rect& r, bool last) {
    XShmPutImage(Dpy(display_), window_, static_cast<GC>(gc_), static_cast<XImage*>(image_), r.x,
                 r.y, target_.x + r.x, target_.y + r.y, static_cast<unsigned>(r.w),
                 static_cast<unsigned>(r.h), last ? True : False);
    puts_.push_back({target_.x + r.x, target_.y + r.y, r.w, r.h});
    if (last) pending_ = true;
}

void XShmPresenter::FillBars(int windowWidth, int windowHeight, const SDL_Rect& target) {
    XRectangle bars[4];
    int count = 0;
    auto add = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0)
            bars[count++] = {static_cast<short>(x), static_cast<short>(y),
                             static_cast<unsigned short>(w), static_cast<unsigned short>(h)};
    };
    add(0, 0, windowWidth, target.y);
    add(0, target.y + target.h, windowWidth, windowHeight - target.y - target.h);
    add(0, target.y, target.x, target.h);
    add(target.x + target.w, target.y, windowWidth - target.x - target.w, target.h);
    if (count > 0) XFillRectangles(Dpy(display_), window_, static_cast<GC>(gc_), bars, count);
}

void XShmPresenter::Present(const PresentedFrame& frame, int windowWidth, int windowHeight,
                            const SDL_Rect& target, bool repaint) {
    if (display_ == nullptr || target.w <= 0 || target.h <= 0 || frame.Width() <= 0) return;
    ReadEvents();
    bool whole = repaint || exposed_ || !SDL_RectEquals(&target, &target_);
    const bool fresh = image_ == nullptr || static_cast<XImage*>(image_)->width != target.w ||
                       static_cast<XImage*>(image_)->height != target.h;
    puts_.clear();
    if (!whole && frame.Changed().empty()) return;
    AwaitCompletion();
    if (fresh && !PrepareImage(target.w, target.h)) return;
    exposed_ = false;
    target_ = target;
    const FramePart place{0, 0, target.w, target.h};
    scaler_.Prepare(frame.Width(), frame.Height(), place);
    auto* image = static_cast<XImage*>(image_);
    auto* pixels = reinterpret_cast<std::uint32_t*>(image->data);
    const int pitch = image->bytes_per_line / 4;
    if (fresh) {
        scaler_.Scale(frame, {0, 0, frame.Width(), frame.Height()}, pixels, pitch);
    } else {
        for (const RowSpan& s : frame.ChangedSpans()) scaler_.ScaleSpan(frame, s, pixels, pitch);
    }
    if (whole) {
        FillBars(windowWidth, windowHeight, target);
        Put({0, 0, target.w, target.h}, true);
    } else {
        const std::vector<FramePart>& changed =
            cover_.Cover(frame.ChangedSpans(), frame.Width(), frame.Height(), kPutCell);
        for (std::size_t i = 0; i < changed.size(); ++i) {
            const FramePart r = ScreenRectOf(changed[i], frame.Width(), frame.Height(), place);
            if (r.w > 0 && r.h > 0) Put({r.x, r.y, r.w, r.h}, i + 1 == changed.size());
        }
        if (!pending_) Put({0, 0, 1, 1}, true); // every rectangle was empty: one pixel is awaited
    }
    XFlush(Dpy(display_));
}

} // namespace vunt
