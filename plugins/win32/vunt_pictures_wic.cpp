// The saver's own picture plug-in for Windows: every format the system's imaging codecs decode,
// through the Windows Imaging Component, turned upright and scaled down while decoding.
#include "HandleStream.h"
#include "Orientation.h"
#include "Refusal.h"
#include "StreamOrientation.h"
#include "vunt/picture_plugin_win32.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <wincodec.h>

namespace {

// The smallest picture the saver shows a file at: 320 x 240 backgrounds, the 1016 x 16 glyph strip.
constexpr UINT kKeepWidth = 1016, kKeepHeight = 240;
// The largest DIB handed back: larger pictures are scaled down further.
constexpr std::uint64_t kMaxDibBytes = std::uint64_t{64} << 20;
// Rows converted at a time, so the 32-bit copy of the picture never exists whole.
constexpr UINT kBandRows = 64;
// The sizes of an icon looked at for the largest one.
constexpr UINT kMaxIconFrames = 64;
// What IsSupported is handed in place of a handle in the other form of the interface.
constexpr UINT kHeadBlockBytes = 2048;

// One reference to a COM object, released when it goes.
template <typename T> class Com {
  public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() { Reset(); }
    T* operator->() const { return object_; }
    T* Get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    T** Put() {
        Reset();
        return &object_;
    }
    // Takes over a reference that the caller holds.
    void Reset(T* object = nullptr) {
        if (object_ != nullptr) object_->Release();
        object_ = object;
    }
    T* Detach() {
        T* object = object_;
        object_ = nullptr;
        return object;
    }

  private:
    T* object_ = nullptr;
};

// COM for this thread while a picture is looked at; left alone when the host already set it up
// another way.
struct ComScope {
    HRESULT state = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ~ComScope() {
        if (SUCCEEDED(state)) CoUninitialize();
    }
};

std::string Utf8Of(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

std::wstring WideOfAnsi(LPCSTR text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

// "no imaging codec of this system decodes .heic": the file name's extension in lower case.
std::string NoCodecReason(LPCSTR fileName) {
    std::wstring name = fileName != nullptr ? WideOfAnsi(fileName) : std::wstring{};
    const std::size_t slash = name.find_last_of(L"\\/:");
    const std::size_t dot = name.find_last_of(L'.');
    std::wstring extension;
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash) &&
        dot + 1 < name.size()) {
        extension = name.substr(dot);
        for (wchar_t& c : extension) {
            if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return "no imaging codec of this system decodes " +
           (extension.empty() ? std::string("this file") : Utf8Of(extension.c_str()));
}

// The codec's name for the user: its friendly name without a trailing " Decoder" ("PNG").
std::string FormatName(IWICBitmapDecoderInfo* info) {
    wchar_t name[128] = {};
    UINT length = 0;
    if (info == nullptr || FAILED(info->GetFriendlyName(128, name, &length))) return "picture";
    std::wstring text = name;
    const std::wstring suffix = L" Decoder";
    if (text.size() > suffix.size() &&
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
        text.resize(text.size() - suffix.size());
    }
    return text.empty() ? "picture" : Utf8Of(text.c_str());
}

std::string FormatName(IWICBitmapDecoder* decoder) {
    Com<IWICBitmapDecoderInfo> info;
    if (FAILED(decoder->GetDecoderInfo(info.Put()))) return "picture";
    return FormatName(info.Get());
}

// The first of the system's decoders whose signature patterns match the stream and that can be
// made: what CreateDecoderFromStream tries, without reading more than the patterns.
bool FirstMatchingDecoder(IWICImagingFactory* factory, IStream* stream,
                          Com<IWICBitmapDecoderInfo>& found) {
    Com<IEnumUnknown> all;
    if (FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault,
                                                  all.Put()))) {
        return false;
    }
    for (;;) {
        Com<IUnknown> next;
        ULONG fetched = 0;
        if (all->Next(1, next.Put(), &fetched) != S_OK || fetched != 1) return false;
        Com<IWICBitmapDecoderInfo> info;
        BOOL matches = FALSE;
        if (FAILED(next->QueryInterface(IID_PPV_ARGS(info.Put()))) ||
            FAILED(info->MatchesPattern(stream, &matches)) || !matches) {
            continue;
        }
        Com<IWICBitmapDecoder> decoder;
        if (SUCCEEDED(info->CreateInstance(decoder.Put()))) {
            found.Reset(info.Detach());
            return true;
        }
    }
}

// The stream IsSupported looks at: the handle when its high word is 0, else (the other form of
// the interface) the 2 KB block of the file's start that the argument points to. A host that
// passes the invalid-handle value for a file it could not open gets no stream.
IStream* StreamOfArgument(IWICImagingFactory* factory, ULONG_PTR file) {
    if (file == reinterpret_cast<ULONG_PTR>(INVALID_HANDLE_VALUE)) return nullptr;
    if ((file & ~static_cast<ULONG_PTR>(0xFFFF)) == 0) {
        return file == 0 ? nullptr : vuntwic::StreamOnHandle(reinterpret_cast<HANDLE>(file));
    }
    IWICStream* block = nullptr;
    if (FAILED(factory->CreateStream(&block))) return nullptr;
    if (FAILED(block->InitializeFromMemory(reinterpret_cast<BYTE*>(file), kHeadBlockBytes))) {
        block->Release();
        return nullptr;
    }
    return block;
}

// The stream a picture is read from: the named file (from offset on), or the memory block.
IWICStream* OpenStream(IWICImagingFactory* factory, LPCSTR name, LONG_PTR offset,
                       unsigned int flag) {
    IWICStream* stream = nullptr;
    if (FAILED(factory->CreateStream(&stream))) return nullptr;
    HRESULT made = E_FAIL;
    if ((flag & VUNT_SPI_INPUT_MASK) == VUNT_SPI_INPUT_MEMORY) {
        made = offset > 0
                   ? stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(name)),
                                                  static_cast<DWORD>(offset))
                   : E_INVALIDARG;
    } else {
        const std::wstring wide = WideOfAnsi(name);
        Com<IWICStream> file;
        if (!wide.empty() && SUCCEEDED(factory->CreateStream(file.Put())) &&
            SUCCEEDED(file->InitializeFromFilename(wide.c_str(), GENERIC_READ))) {
            ULARGE_INTEGER at{}, all{};
            at.QuadPart = static_cast<ULONGLONG>(offset);
            all.QuadPart = ~ULONGLONG{0} >> 1;
            made = offset == 0 ? stream->InitializeFromIStream(file.Get())
                               : stream->InitializeFromIStreamRegion(file.Get(), at, all);
        }
    }
    if (FAILED(made)) {
        stream->Release();
        return nullptr;
    }
    return stream;
}

// Blocks for the caller, allocated with LocalAlloc as the interface has them.
HLOCAL NewBlock(std::uint64_t bytes) {
    if (bytes == 0 || bytes > static_cast<std::uint64_t>(~SIZE_T{0} >> 1)) return nullptr;
    return LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
}

std::size_t StrideOf(UINT width, UINT bytesPerPixel) {
    return (std::size_t{width} * bytesPerPixel + 3) & ~std::size_t{3};
}

// The upright DIB made of a stored picture: sizes before and after the turn, and the pixel size
// while it is filled (4 bytes when the picture may have transparency, else 3).
struct Layout {
    int orientation = vuntpic::kUpright;
    UINT storedWidth = 0, storedHeight = 0;
    UINT width = 0, height = 0;
    UINT bytesPerPixel = 3;
};

// The size the upright picture is decoded at: reduced by a whole factor while it keeps at least
// kKeepWidth x kKeepHeight pixels, and further when its DIB would pass kMaxDibBytes.
Layout TargetLayout(UINT storedWidth, UINT storedHeight, int orientation, UINT bytesPerPixel) {
    const bool swap = vuntpic::SwapsSides(orientation);
    const UINT width = swap ? storedHeight : storedWidth;
    const UINT height = swap ? storedWidth : storedHeight;
    UINT factor =
        width / kKeepWidth < height / kKeepHeight ? width / kKeepWidth : height / kKeepHeight;
    if (factor < 1) factor = 1;
    Layout layout;
    layout.orientation = orientation;
    layout.bytesPerPixel = bytesPerPixel;
    for (;; ++factor) {
        layout.width = static_cast<UINT>((std::uint64_t{width} + factor - 1) / factor);
        layout.height = static_cast<UINT>((std::uint64_t{height} + factor - 1) / factor);
        if (StrideOf(layout.width, bytesPerPixel) * layout.height <= kMaxDibBytes) break;
    }
    layout.storedWidth = swap ? layout.height : layout.width;
    layout.storedHeight = swap ? layout.width : layout.height;
    return layout;
}

// Where each stored pixel goes in the upright DIB: the byte offset of stored (0, 0) and the steps
// for one stored column and one stored row, taken from StoredPixelOf so that both plug-ins turn
// alike.
struct Placement {
    std::ptrdiff_t origin, stepX, stepY;
};

Placement PlacementOf(const Layout& layout, std::size_t stride) {
    const std::int64_t w = layout.storedWidth, h = layout.storedHeight;
    const vuntpic::StoredPixel o = vuntpic::StoredPixelOf(layout.orientation, w, h, 0, 0);
    const vuntpic::StoredPixel u = vuntpic::StoredPixelOf(layout.orientation, w, h, 1, 0);
    const vuntpic::StoredPixel v = vuntpic::StoredPixelOf(layout.orientation, w, h, 0, 1);
    // The turn is a signed permutation: upright u = d . (u - o), v = d . (v - o) for the stored
    // offset d from o.
    const std::int64_t ux = u.x - o.x, uy = u.y - o.y, vx = v.x - o.x, vy = v.y - o.y;
    const auto offset = [&](std::int64_t du, std::int64_t dv) {
        return static_cast<std::ptrdiff_t>(du * layout.bytesPerPixel +
                                           dv * static_cast<std::int64_t>(stride));
    };
    return {offset(-o.x * ux - o.y * uy, -o.x * vx - o.y * vy), offset(ux, vx), offset(uy, vy)};
}

// Copies the stored picture band by band into the upright DIB; opaque tells whether every pixel
// had full alpha (always true for 3-byte pixels).
int FillDib(IWICBitmapSource* source, const Layout& layout, BYTE* out, std::size_t stride,
            bool& opaque) {
    const UINT width = layout.storedWidth;
    const std::size_t bandStride = std::size_t{width} * 4;
    HLOCAL bandBlock = NewBlock(std::uint64_t{bandStride} * kBandRows);
    if (bandBlock == nullptr) return VUNT_PICTURE_NO_MEMORY;
    auto* band = static_cast<BYTE*>(LocalLock(bandBlock));
    const Placement place = PlacementOf(layout, stride);
    const bool alpha = layout.bytesPerPixel == 4;
    BYTE all = 255;
    int result = VUNT_PICTURE_OK;
    for (UINT y = 0; y < layout.storedHeight; y += kBandRows) {
        const UINT rows = layout.storedHeight - y < kBandRows ? layout.storedHeight - y : kBandRows;
        const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(width), static_cast<INT>(rows)};
        if (FAILED(source->CopyPixels(&rect, static_cast<UINT>(bandStride),
                                      static_cast<UINT>(bandStride * rows), band))) {
            result = VUNT_PICTURE_BROKEN_DATA;
            break;
        }
        for (UINT r = 0; r < rows; ++r) {
            const BYTE* src = band + r * bandStride;
            BYTE* dst = out + place.origin + static_cast<std::ptrdiff_t>(y + r) * place.stepY;
            for (UINT x = 0; x < width; ++x, src += 4, dst += place.stepX) {
                dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
                if (alpha) dst[3] = src[3], all &= src[3];
            }
        }
    }
    LocalUnlock(bandBlock);
    LocalFree(bandBlock);
    opaque = all == 255;
    return result;
}

// Rewrites a filled 32-bit DIB as 24-bit rows in place (each row lands at or before where it was
// read) and returns the new size of the block's pixels.
std::size_t PackOpaque(BYTE* pixels, UINT width, UINT height) {
    const std::size_t from = StrideOf(width, 4), to = StrideOf(width, 3);
    for (UINT y = 0; y < height; ++y) {
        const BYTE* src = pixels + y * from;
        BYTE* dst = pixels + y * to;
        for (UINT x = 0; x < width; ++x, src += 4, dst += 3) {
            dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
        }
        for (std::size_t pad = std::size_t{width} * 3; pad < to; ++pad) pixels[y * to + pad] = 0;
    }
    return to * height;
}

// The header of a top-down DIB: 24-bit BI_RGB, or 32-bit with straight alpha in a V5 header.
HLOCAL NewHeader(UINT width, UINT height, bool alpha, std::size_t imageBytes) {
    HLOCAL block = NewBlock(alpha ? sizeof(BITMAPV5HEADER) : sizeof(BITMAPINFOHEADER));
    if (block == nullptr) return nullptr;
    auto* head = static_cast<BITMAPV5HEADER*>(LocalLock(block));
    head->bV5Size = alpha ? sizeof(BITMAPV5HEADER) : sizeof(BITMAPINFOHEADER);
    head->bV5Width = static_cast<LONG>(width);
    head->bV5Height = -static_cast<LONG>(height);
    head->bV5Planes = 1;
    head->bV5BitCount = alpha ? 32 : 24;
    head->bV5Compression = alpha ? BI_BITFIELDS : BI_RGB;
    head->bV5SizeImage = static_cast<DWORD>(imageBytes);
    head->bV5XPelsPerMeter = head->bV5YPelsPerMeter = 2835;
    if (alpha) {
        head->bV5RedMask = 0x00FF0000;
        head->bV5GreenMask = 0x0000FF00;
        head->bV5BlueMask = 0x000000FF;
        head->bV5AlphaMask = 0xFF000000;
        // LCS_sRGB, which the headers spell as a multi-character constant.
        head->bV5CSType = 0x73524742;
        head->bV5Intent = LCS_GM_IMAGES;
    }
    LocalUnlock(block);
    return block;
}

int MakeDib(IWICBitmapSource* source, const Layout& layout, HLOCAL* info, HLOCAL* bits) {
    const std::size_t stride = StrideOf(layout.width, layout.bytesPerPixel);
    std::size_t imageBytes = stride * layout.height;
    HLOCAL pixels = NewBlock(imageBytes);
    if (pixels == nullptr) return VUNT_PICTURE_NO_MEMORY;
    auto* out = static_cast<BYTE*>(LocalLock(pixels));
    bool opaque = true;
    const int filled = FillDib(source, layout, out, stride, opaque);
    const bool alpha = layout.bytesPerPixel == 4 && !opaque;
    if (filled == VUNT_PICTURE_OK && layout.bytesPerPixel == 4 && opaque) {
        imageBytes = PackOpaque(out, layout.width, layout.height);
    }
    LocalUnlock(pixels);
    if (filled != VUNT_PICTURE_OK) {
        LocalFree(pixels);
        return filled;
    }
    // Giving back the packed block's tail may fail; the larger block then serves as well.
    if (HLOCAL smaller = LocalReAlloc(pixels, imageBytes, LMEM_MOVEABLE)) pixels = smaller;
    HLOCAL header = NewHeader(layout.width, layout.height, alpha, imageBytes);
    if (header == nullptr) {
        LocalFree(pixels);
        return VUNT_PICTURE_NO_MEMORY;
    }
    *info = header;
    *bits = pixels;
    return VUNT_PICTURE_OK;
}

// Whether any pixel of the frame can be less than opaque: its pixel format has an alpha channel,
// or its palette has a transparent entry. True when the system cannot say.
bool MayHaveAlpha(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame) {
    WICPixelFormatGUID format{};
    Com<IWICComponentInfo> component;
    Com<IWICPixelFormatInfo2> pixels;
    BOOL transparency = TRUE;
    if (FAILED(frame->GetPixelFormat(&format)) ||
        FAILED(factory->CreateComponentInfo(format, component.Put())) ||
        FAILED(component->QueryInterface(IID_PPV_ARGS(pixels.Put()))) ||
        FAILED(pixels->SupportsTransparency(&transparency)) || transparency) {
        return true;
    }
    Com<IWICPalette> palette;
    BOOL paletteAlpha = FALSE;
    if (FAILED(factory->CreatePalette(palette.Put()))) return true;
    if (FAILED(frame->CopyPalette(palette.Get()))) return false;
    return FAILED(palette->HasAlpha(&paletteAlpha)) || paletteAlpha;
}

// The picture at the layout's stored size: the scaler pulls the rows it needs from the decoder,
// so neither the full-size picture nor its 32-bit copy is held whole by this plug-in.
bool AtStoredSize(IWICImagingFactory* factory, IWICBitmapSource* picture, const Layout& layout,
                  Com<IWICBitmapSource>& sized) {
    UINT width = 0, height = 0;
    if (FAILED(picture->GetSize(&width, &height))) return false;
    if (width == layout.storedWidth && height == layout.storedHeight) {
        picture->AddRef();
        sized.Reset(picture);
        return true;
    }
    Com<IWICBitmapScaler> scaler;
    if (FAILED(factory->CreateBitmapScaler(scaler.Put())) ||
        FAILED(scaler->Initialize(picture, layout.storedWidth, layout.storedHeight,
                                  WICBitmapInterpolationModeFant))) {
        return false;
    }
    sized.Reset(scaler.Detach());
    return true;
}

// Why no decoder took the stream: one whose signature matches failed on the data, or none has
// the signature.
int RefuseUndecoded(IWICImagingFactory* factory, IStream* stream, LPCSTR fileName, bool named) {
    Com<IWICBitmapDecoderInfo> info;
    if (FirstMatchingDecoder(factory, stream, info)) {
        return vuntpic::Refuse(VUNT_PICTURE_BROKEN_DATA,
                               "broken " + FormatName(info.Get()) + " data");
    }
    return vuntpic::Refuse(VUNT_PICTURE_UNKNOWN_FORMAT, NoCodecReason(named ? fileName : nullptr));
}

// The frame shown: the first (of an animation, of a multi-page TIFF), but of an icon the one with
// the most pixels, as icons list their sizes in any order.
UINT FrameToShow(IWICBitmapDecoder* decoder) {
    GUID container{};
    UINT count = 0;
    if (FAILED(decoder->GetContainerFormat(&container)) || container != GUID_ContainerFormatIco ||
        FAILED(decoder->GetFrameCount(&count))) {
        return 0;
    }
    UINT best = 0;
    std::uint64_t most = 0;
    for (UINT i = 0; i < count && i < kMaxIconFrames; ++i) {
        Com<IWICBitmapFrameDecode> frame;
        UINT width = 0, height = 0;
        if (FAILED(decoder->GetFrame(i, frame.Put())) || FAILED(frame->GetSize(&width, &height))) {
            continue;
        }
        if (std::uint64_t{width} * height > most) most = std::uint64_t{width} * height, best = i;
    }
    return best;
}

int Decode(IWICImagingFactory* factory, IWICStream* stream, LPCSTR fileName, bool named,
           HLOCAL* info, HLOCAL* bits) {
    const int orientation = vuntwic::OrientationOfStream(stream);
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.Put()))) {
        return RefuseUndecoded(factory, stream, fileName, named);
    }
    const std::string broken = "broken " + FormatName(decoder.Get()) + " data";
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    if (FAILED(decoder->GetFrame(FrameToShow(decoder.Get()), frame.Put())) ||
        FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 ||
        FAILED(factory->CreateFormatConverter(converter.Put())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return vuntpic::Refuse(VUNT_PICTURE_BROKEN_DATA, broken);
    }
    const Layout layout =
        TargetLayout(width, height, orientation, MayHaveAlpha(factory, frame.Get()) ? 4 : 3);
    Com<IWICBitmapSource> sized;
    if (!AtStoredSize(factory, converter.Get(), layout, sized)) {
        return vuntpic::Refuse(VUNT_PICTURE_BROKEN_DATA, broken);
    }
    const int made = MakeDib(sized.Get(), layout, info, bits);
    if (made == VUNT_PICTURE_NO_MEMORY) {
        return vuntpic::Refuse(made, "not enough memory for a picture of " +
                                         std::to_string(layout.width) + " x " +
                                         std::to_string(layout.height));
    }
    return made == VUNT_PICTURE_OK ? made : vuntpic::Refuse(made, broken);
}

bool MakeFactory(Com<IWICImagingFactory>& factory) {
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_PPV_ARGS(factory.Put())));
}

constexpr const char* kNoWic = "the Windows Imaging Component is not available";

} // namespace

extern "C" {

__declspec(dllexport) int WINAPI IsSupported(LPCSTR fileName, ULONG_PTR file) {
    vuntpic::ClearRefusal();
    ComScope com;
    Com<IWICImagingFactory> factory;
    if (!MakeFactory(factory)) return vuntpic::Refuse(0, kNoWic);
    Com<IStream> stream;
    stream.Reset(StreamOfArgument(factory.Get(), file));
    if (!stream) return vuntpic::Refuse(0, "the file could not be opened");
    Com<IWICBitmapDecoderInfo> info;
    if (FirstMatchingDecoder(factory.Get(), stream.Get(), info)) return 1;
    return vuntpic::Refuse(0, NoCodecReason(fileName));
}

__declspec(dllexport) int WINAPI
    GetPicture(LPCSTR fileName, LONG_PTR offset, unsigned int flag, HLOCAL* info, HLOCAL* bits,
               VuntSpiProgressFunction progress, LONG_PTR userData) {
    (void)progress;
    (void)userData;
    vuntpic::ClearRefusal();
    const unsigned int input = flag & VUNT_SPI_INPUT_MASK;
    if (input != VUNT_SPI_INPUT_FILE && input != VUNT_SPI_INPUT_MEMORY) {
        return vuntpic::Refuse(VUNT_PICTURE_NOT_IMPLEMENTED,
                               "only files on disk and blocks of memory are read");
    }
    if (fileName == nullptr || info == nullptr || bits == nullptr || offset < 0) {
        return vuntpic::Refuse(VUNT_PICTURE_INTERNAL_ERROR, "the call lacks its file or blocks");
    }
    ComScope com;
    Com<IWICImagingFactory> factory;
    if (!MakeFactory(factory)) return vuntpic::Refuse(VUNT_PICTURE_INTERNAL_ERROR, kNoWic);
    Com<IWICStream> stream;
    stream.Reset(OpenStream(factory.Get(), fileName, offset, flag));
    if (!stream) return vuntpic::Refuse(VUNT_PICTURE_READ_ERROR, "the file could not be read");
    return Decode(factory.Get(), stream.Get(), fileName, input == VUNT_SPI_INPUT_FILE, info, bits);
}

__declspec(dllexport) const char* WINAPI VuntPictureRefusal(void) {
    return vuntpic::LastRefusal().c_str();
}

} // extern "C"
