// PNG files of the headless backend on Windows, written and read through WIC's PNG codec.
#include "backends/headless/Png.h"

#include "backends/win32/Text.h"

#include "backends/win32/Windows.h"

#include <wincodec.h>

#include <algorithm>

namespace vunt {

namespace {

// A COM pointer released when it goes.
template <typename T> class Com {
  public:
    Com() = default;
    // A copy would hold the same pointer without its own reference, and both destructors would
    // release it.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p_ != nullptr) p_->Release();
    }
    // For creation calls, which store a pointer that already carries a reference. A pointer held
    // before is overwritten without a Release, so use it on an empty holder.
    T** Out() { return &p_; }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }

  private:
    T* p_ = nullptr;
};

// WIC's factory for this thread (COM started on it once).
bool Factory(Com<IWICImagingFactory>& out) {
    // The initializer runs at a thread's first call and COM then stays on for it. The result is
    // not checked: a thread already in another kind of apartment refuses this mode yet can still
    // create the factory, and a real failure shows in CoCreateInstance.
    static thread_local const bool started =
        SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    (void)started;
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(out.Out())));
}

} // namespace

// rgb holds height rows of width * 3 bytes, top row first and without padding.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb) {
    if (width <= 0 || height <= 0 || rgb == nullptr) return false;
    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    Com<IPropertyBag2> options;
    const std::wstring wide = WideFromAnsi(path);
    // The order matters, since each call needs the object the one before it made or set up; the
    // first failure ends the chain.
    if (!Factory(factory) || FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromFilename(wide.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Out(), options.Out())) ||
        FAILED(frame->Initialize(options.Get())) ||
        FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))))
        return false;
    // SetPixelFormat writes back the format the encoder will really use, so a changed value means
    // the bytes below would be misread.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR)
        return false;
    // WIC's 24-bit order is blue, green, red.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    // The swap works on a copy, leaving the caller's pixels as they were.
    std::vector<std::uint8_t> bgr(rgb, rgb + stride * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
    // The frame must be committed before the encoder, whose own commit completes the file.
    return SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(stride),
                                        static_cast<UINT>(bgr.size()), bgr.data())) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb,
             int maxSide) {
    // Cleared first and set again only at the end, so a failure leaves 0 by 0 and no pixels.
    width = height = 0;
    rgb.clear();
    Com<IWICImagingFactory> factory;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    const std::wstring wide = WideFromAnsi(path);
    GUID container{};
    UINT w = 0, h = 0;
    // WIC picks the decoder by what the file contains, so the container check turns away a JPEG
    // named .png.
    if (wide.empty() || !Factory(factory) ||
        FAILED(factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, decoder.Out())) ||
        FAILED(decoder->GetContainerFormat(&container)) || container != GUID_ContainerFormatPng ||
        FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(frame->GetSize(&w, &h)) || w == 0 ||
        h == 0 || FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        return false;
    // Premultiplied BGRA is the picture composed over black; every n-th pixel of every n-th row,
    // the smallest n that brings both sides within maxSide.
    const UINT side = std::max(w, h), limit = static_cast<UINT>(std::max(maxSide, 1));
    // Rounded up: 1920 by 1080 with maxSide 500 gives n = 2419 / 500 = 4, hence 480 by 270. A
    // picture that already fits gives n = 1.
    const UINT n = (side + limit - 1) / limit;
    // Rounding up counts a last partial step too: w = 10 with n = 4 gives 3 columns, taken from 0,
    // 4 and 8, so no index passes the edge.
    const UINT outW = (w + n - 1) / n, outH = (h + n - 1) / n;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(outW) * outH * 3);
    for (UINT y = 0; y < outH; ++y) {
        // Converting one source row at a time keeps a single full-width row in memory, and the
        // rows between are not requested.
        const WICRect line{0, static_cast<INT>(y * n), static_cast<INT>(w), 1};
        if (FAILED(converter->CopyPixels(&line, static_cast<UINT>(row.size()),
                                         static_cast<UINT>(row.size()), row.data())))
            return false;
        for (UINT x = 0; x < outW; ++x) {
            // The source steps n pixels of 4 bytes, the target one pixel of 3: with n = 4, x = 2
            // reads from byte 32 and writes at byte 6 of its row.
            const std::uint8_t* from = &row[static_cast<std::size_t>(x) * n * 4];
            std::uint8_t* to = &out[(static_cast<std::size_t>(y) * outW + x) * 3];
            // Blue and red trade places, and the alpha byte is dropped, its effect being already
            // in the colours.
            to[0] = from[2], to[1] = from[1], to[2] = from[0];
        }
    }
    width = static_cast<int>(outW);
    height = static_cast<int>(outH);
    rgb = std::move(out);
    return true;
}

} // namespace vunt
