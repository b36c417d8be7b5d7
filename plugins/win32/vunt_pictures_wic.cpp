// The saver's own picture plug-in for Windows: PNG, JPEG, GIF and TIFF through the Windows Imaging
// Component, scaled down while decoding when the picture is large.
#include "vunt/picture_plugin_win32.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <wincodec.h>

namespace {

// The smallest picture the saver shows a file at: 320 x 240 backgrounds, the 1016 x 16 glyph strip.
constexpr UINT kKeepWidth = 1016, kKeepHeight = 240;
// The largest DIB handed back (24-bit rows): larger pictures are scaled down further.
constexpr std::uint64_t kMaxDibBytes = std::uint64_t{64} << 20;
// Rows converted at a time, so the 32-bit copy of the picture never exists whole.
constexpr UINT kBandRows = 64;

enum class Format { None, Png, Jpeg, Gif, Tiff };

Format FormatOf(const unsigned char* head, std::size_t size) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::memcmp(head, png, 8) == 0) return Format::Png;
    if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return Format::Jpeg;
    if (size >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
        return Format::Gif;
    if (size >= 4 && (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0))
        return Format::Tiff;
    return Format::None;
}

// The first bytes of the file: from the handle when its high word is 0, else (the other form
// of the interface) from the 2 KB block of the file's start that the argument points to.
Format FormatOfArgument(ULONG_PTR file) {
    unsigned char head[8] = {};
    if ((file & ~static_cast<ULONG_PTR>(0xFFFF)) != 0) {
        std::memcpy(head, reinterpret_cast<const void*>(file), sizeof head);
        return FormatOf(head, sizeof head);
    }
    DWORD got = 0;
    HANDLE handle = reinterpret_cast<HANDLE>(file);
    if (handle == nullptr || !ReadFile(handle, head, sizeof head, &got, nullptr)) {
        return Format::None;
    }
    return FormatOf(head, got);
}

template <typename T> void Release(T*& p) {
    if (p != nullptr) p->Release();
    p = nullptr;
}

// COM for this thread while a picture is decoded; left alone when the host already set it up
// another way.
struct ComScope {
    HRESULT state = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ~ComScope() {
        if (SUCCEEDED(state)) CoUninitialize();
    }
};

// The size the picture is decoded at: reduced by a whole factor while it keeps at least
// kKeepWidth x kKeepHeight pixels, and further when its DIB would pass kMaxDibBytes.
void TargetSize(UINT width, UINT height, UINT& outWidth, UINT& outHeight) {
    UINT factor =
        width / kKeepWidth < height / kKeepHeight ? width / kKeepWidth : height / kKeepHeight;
    if (factor < 1) factor = 1;
    for (;; ++factor) {
        outWidth = (width + factor - 1) / factor;
        outHeight = (height + factor - 1) / factor;
        const std::uint64_t stride = (std::uint64_t{outWidth} * 3 + 3) & ~std::uint64_t{3};
        if (stride * outHeight <= kMaxDibBytes) return;
    }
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
        const int n = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
        std::wstring wide(n > 0 ? n : 1, L'\0');
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), n);
        IWICStream* file = nullptr;
        if (n > 0 && SUCCEEDED(factory->CreateStream(&file)) &&
            SUCCEEDED(file->InitializeFromFilename(wide.c_str(), GENERIC_READ))) {
            ULARGE_INTEGER at{}, all{};
            at.QuadPart = static_cast<ULONGLONG>(offset);
            all.QuadPart = ~ULONGLONG{0} >> 1;
            made = offset == 0 ? stream->InitializeFromIStream(file)
                               : stream->InitializeFromIStreamRegion(file, at, all);
        }
        Release(file);
    }
    if (FAILED(made)) Release(stream);
    return stream;
}

// Blocks for the caller, allocated with LocalAlloc as the interface has them.
HLOCAL NewBlock(std::uint64_t bytes) {
    if (bytes == 0 || bytes > static_cast<std::uint64_t>(~SIZE_T{0} >> 1)) return nullptr;
    return LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, static_cast<SIZE_T>(bytes));
}

// Copies the source band by band into a 24-bit top-down DIB; pixels with alpha below one half
// become the transparent magenta of the saver's pictures.
int FillDib(IWICBitmapSource* source, UINT width, UINT height, BYTE* out, std::size_t stride) {
    const std::size_t bandStride = std::size_t{width} * 4;
    HLOCAL bandBlock = NewBlock(std::uint64_t{bandStride} * kBandRows);
    if (bandBlock == nullptr) return VUNT_PICTURE_NO_MEMORY;
    auto* band = static_cast<BYTE*>(LocalLock(bandBlock));
    int result = VUNT_PICTURE_OK;
    for (UINT y = 0; y < height && result == VUNT_PICTURE_OK; y += kBandRows) {
        const UINT rows = height - y < kBandRows ? height - y : kBandRows;
        const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(width), static_cast<INT>(rows)};
        if (FAILED(source->CopyPixels(&rect, static_cast<UINT>(bandStride),
                                      static_cast<UINT>(bandStride * rows), band))) {
            result = VUNT_PICTURE_BROKEN_DATA;
            break;
        }
        for (UINT r = 0; r < rows; ++r) {
            const BYTE* src = band + r * bandStride;
            BYTE* dst = out + (y + r) * stride;
            for (UINT x = 0; x < width; ++x, src += 4, dst += 3) {
                const bool clear = src[3] < 128;
                dst[0] = clear ? 255 : src[0];
                dst[1] = clear ? 0 : src[1];
                dst[2] = clear ? 255 : src[2];
            }
        }
    }
    LocalUnlock(bandBlock);
    LocalFree(bandBlock);
    return result;
}

int MakeDib(IWICBitmapSource* source, HLOCAL* info, HLOCAL* bits) {
    UINT width = 0, height = 0;
    if (FAILED(source->GetSize(&width, &height)) || width == 0 || height == 0) {
        return VUNT_PICTURE_BROKEN_DATA;
    }
    const std::size_t stride = (std::size_t{width} * 3 + 3) & ~std::size_t{3};
    HLOCAL header = NewBlock(sizeof(BITMAPINFOHEADER));
    HLOCAL pixels = NewBlock(std::uint64_t{stride} * height);
    if (header == nullptr || pixels == nullptr) {
        if (header != nullptr) LocalFree(header);
        if (pixels != nullptr) LocalFree(pixels);
        return VUNT_PICTURE_NO_MEMORY;
    }
    const int filled =
        FillDib(source, width, height, static_cast<BYTE*>(LocalLock(pixels)), stride);
    LocalUnlock(pixels);
    if (filled != VUNT_PICTURE_OK) {
        LocalFree(header);
        LocalFree(pixels);
        return filled;
    }
    auto* head = static_cast<BITMAPINFOHEADER*>(LocalLock(header));
    *head = {sizeof(BITMAPINFOHEADER),
             static_cast<LONG>(width),
             -static_cast<LONG>(height),
             1,
             24,
             BI_RGB,
             static_cast<DWORD>(stride * height),
             2835,
             2835,
             0,
             0};
    LocalUnlock(header);
    *info = header;
    *bits = pixels;
    return VUNT_PICTURE_OK;
}

bool KnownContainer(IWICBitmapDecoder* decoder) {
    GUID container{};
    if (FAILED(decoder->GetContainerFormat(&container))) return false;
    return container == GUID_ContainerFormatPng || container == GUID_ContainerFormatJpeg ||
           container == GUID_ContainerFormatGif || container == GUID_ContainerFormatTiff;
}

// The first frame as 32-bit BGRA with straight alpha; null when the file is no picture of a
// known format (result says why).
IWICBitmapSource* OpenPicture(IWICImagingFactory* factory, IWICStream* stream, int& result) {
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    result = VUNT_PICTURE_UNKNOWN_FORMAT;
    if (SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                   &decoder)) &&
        KnownContainer(decoder)) {
        result = VUNT_PICTURE_BROKEN_DATA;
        if (FAILED(decoder->GetFrame(0, &frame)) ||
            FAILED(factory->CreateFormatConverter(&converter)) ||
            FAILED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA,
                                         WICBitmapDitherTypeNone, nullptr, 0.0,
                                         WICBitmapPaletteTypeCustom))) {
            Release(converter);
        }
    }
    Release(frame);
    Release(decoder);
    return converter;
}

// The picture at the size TargetSize picks: the scaler pulls the rows it needs from the decoder,
// so neither the full-size picture nor its 32-bit copy is held whole by this plug-in.
IWICBitmapSource* AtTargetSize(IWICImagingFactory* factory, IWICBitmapSource* picture) {
    UINT width = 0, height = 0, outWidth = 0, outHeight = 0;
    if (FAILED(picture->GetSize(&width, &height)) || width == 0 || height == 0) return nullptr;
    TargetSize(width, height, outWidth, outHeight);
    if (outWidth == width && outHeight == height) {
        picture->AddRef();
        return picture;
    }
    IWICBitmapScaler* scaler = nullptr;
    if (SUCCEEDED(factory->CreateBitmapScaler(&scaler)) &&
        FAILED(scaler->Initialize(picture, outWidth, outHeight, WICBitmapInterpolationModeFant))) {
        Release(scaler);
    }
    return scaler;
}

int Decode(IWICImagingFactory* factory, IWICStream* stream, HLOCAL* info, HLOCAL* bits) {
    int result = VUNT_PICTURE_OK;
    IWICBitmapSource* picture = OpenPicture(factory, stream, result);
    if (picture == nullptr) return result;
    IWICBitmapSource* sized = AtTargetSize(factory, picture);
    result = sized == nullptr ? VUNT_PICTURE_BROKEN_DATA : MakeDib(sized, info, bits);
    Release(sized);
    Release(picture);
    return result;
}

} // namespace

extern "C" {

__declspec(dllexport) int WINAPI IsSupported(LPCSTR fileName, ULONG_PTR file) {
    (void)fileName;
    return FormatOfArgument(file) != Format::None ? 1 : 0;
}

__declspec(dllexport) int WINAPI
    GetPicture(LPCSTR fileName, LONG_PTR offset, unsigned int flag, HLOCAL* info, HLOCAL* bits,
               VuntSpiProgressFunction progress, LONG_PTR userData) {
    (void)progress;
    (void)userData;
    const unsigned int input = flag & VUNT_SPI_INPUT_MASK;
    if (input != VUNT_SPI_INPUT_FILE && input != VUNT_SPI_INPUT_MEMORY) {
        return VUNT_PICTURE_NOT_IMPLEMENTED;
    }
    if (fileName == nullptr || info == nullptr || bits == nullptr || offset < 0) {
        return VUNT_PICTURE_INTERNAL_ERROR;
    }
    ComScope com;
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory)))) {
        return VUNT_PICTURE_INTERNAL_ERROR;
    }
    IWICStream* stream = OpenStream(factory, fileName, offset, flag);
    const int result =
        stream == nullptr ? VUNT_PICTURE_READ_ERROR : Decode(factory, stream, info, bits);
    Release(stream);
    Release(factory);
    return result;
}

} // extern "C"
