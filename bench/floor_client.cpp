// The floor of presenting: a minimal X client that replays the saver's put log (VUNT_PUT_LOG) on
// the same frame schedule, writing the same rectangles of a shared image and putting them through
// MIT-SHM, each frame's puts awaited as the saver awaits them, and nothing else.
//
// Run: BUILD/bench/floor_client PUT_LOG   (on the display of $DISPLAY; ends at the log's end)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Rect {
    int x, y, w, h;
};

struct Frame {
    unsigned long long micros = 0;
    std::vector<Rect> puts;
};

unsigned long long NowMicros() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<unsigned long long>(t.tv_sec) * 1000000ull + t.tv_nsec / 1000;
}

void SleepUntil(unsigned long long micros) {
    timespec t{static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
}

// The log: a header "# window W H image W H at X Y", then a line a frame: its start, the number
// of rectangles and each as x y w h. Rectangles outside the image are dropped.
bool ReadLog(const char* path, int size[6], std::vector<Frame>& frames) {
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) return false;
    bool header = std::fscanf(f, "# window %d %d image %d %d at %d %d", &size[0], &size[1],
                              &size[2], &size[3], &size[4], &size[5]) == 6;
    Frame frame;
    std::size_t n = 0;
    while (header && std::fscanf(f, "%llu %zu", &frame.micros, &n) == 2 && n < 100000) {
        frame.puts.clear();
        for (std::size_t i = 0; i < n; ++i) {
            Rect r{};
            if (std::fscanf(f, "%d %d %d %d", &r.x, &r.y, &r.w, &r.h) != 4) break;
            r.x -= size[4];
            r.y -= size[5];
            if (r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= size[2] &&
                r.y + r.h <= size[3])
                frame.puts.push_back(r);
        }
        frames.push_back(frame);
    }
    std::fclose(f);
    return header && !frames.empty() && size[2] > 0 && size[3] > 0;
}

} // namespace

int main(int argc, char** argv) {
    int size[6] = {};
    std::vector<Frame> frames;
    if (argc != 2 || !ReadLog(argv[1], size, frames)) {
        std::fprintf(stderr, "usage: floor_client PUT_LOG (a log of VUNT_PUT_LOG)\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || !XShmQueryExtension(display)) return 1;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = BlackPixel(display, screen);
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(size[0]),
                      static_cast<unsigned>(size[1]), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    XSync(display, False);
    XShmSegmentInfo info{};
    XImage* image =
        XShmCreateImage(display, DefaultVisual(display, screen),
                        static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                        &info, static_cast<unsigned>(size[2]), static_cast<unsigned>(size[3]));
    if (image == nullptr || image->bits_per_pixel != 32) return 1;
    info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * size[3],
                        IPC_CREAT | 0600);
    info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = True;
    XShmAttach(display, &info);
    XSync(display, False);
    shmctl(info.shmid, IPC_RMID, nullptr);
    const int completion = XShmGetEventBase(display) + ShmCompletion;
    const GC gc = XCreateGC(display, window, 0, nullptr);
    const int pitch = image->bytes_per_line / 4;
    auto* pixels = reinterpret_cast<std::uint32_t*>(image->data);
    const unsigned long long start = NowMicros(), first = frames.front().micros;
    bool pending = false;
    std::uint32_t value = 0;
    for (const Frame& frame : frames) {
        SleepUntil(start + (frame.micros - first));
        if (frame.puts.empty()) continue;
        while (pending) { // the server reads the image until the last put's completion
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == completion) pending = false;
        }
        value += 0x010203;
        for (std::size_t i = 0; i < frame.puts.size(); ++i) {
            const Rect& r = frame.puts[i];
            for (int y = r.y; y < r.y + r.h; ++y)
                std::fill_n(pixels + static_cast<std::ptrdiff_t>(y) * pitch + r.x, r.w, value);
            const bool last = i + 1 == frame.puts.size();
            XShmPutImage(display, window, gc, image, r.x, r.y, size[4] + r.x, size[5] + r.y,
                         static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), last);
        }
        pending = true;
        XFlush(display);
    }
    XSync(display, False);
    XShmDetach(display, &info);
    shmdt(info.shmaddr);
    XCloseDisplay(display);
    return 0;
}
