// Test helper for desktop tests: asks an X11 window to close as its close box does, or writes the
// window's picture as a PNG file.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The WM_DELETE_WINDOW message a window manager sends when the close box is clicked.
int Close(Display* display, Window window) {
    // Zeroed first, so the data words not set below are sent as 0.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // The first data word names the protocol and the second is the time stamp; format 32 above
    // makes them count as 32-bit items.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, without that
    // client having to select it.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    // Success means the request was sent, not that the window has closed.
    return 0;
}

int Shot(Display* display, Window window, const char* path) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    // Copies the whole window in one request. X requires the window to be viewable for this, with
    // the area asked for on the screen.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return 1;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // Eight bits for each of red, green and blue, no alpha; the row buffer below must match this
    // layout.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width),
                 static_cast<png_uint_32>(image->height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<std::size_t>(image->width) * 3);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Takes red, green and blue from bits 16-23, 8-15 and 0-7, so it needs a visual laid
            // out that way. Pixel 0x336699 gives 33, 66, 99; the casts drop higher bits.
            row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(p >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(p >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    // Frees the pixel data along with the image structure.
    XDestroyImage(image);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // "shot" needs a fourth argument for the file name. Wrong usage ends with 2, a failed
    // operation with 1.
    if (argc < 3 || (std::strcmp(argv[1], "shot") == 0 && argc < 4)) {
        std::fputs("usage: xwindow close WINDOW | xwindow shot WINDOW FILE.png\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    // Base 0 accepts a window id in hexadecimal with 0x as well as in decimal.
    const Window window = std::strtoul(argv[2], nullptr, 0);
    const int code = std::strcmp(argv[1], "close") == 0 ? Close(display, window)
                                                        : Shot(display, window, argv[3]);
    XCloseDisplay(display);
    return code;
}
