// Calls the saver's WIC picture plug-in of this program's width directly, in this process, under
// Wine: every refusal says why through VuntPictureRefusal, a call that succeeds leaves no reason,
// and the other form of the interface (the file's first 2 KB, a picture in memory) works too.
// Prints the imaging codecs the system has.
//
// vunt-wic-calls-test32.exe / 64.exe PLUGIN, run from the folder of wine_plugins.test.sh (the
// pictures of make_pictures.py, photo.webp and PHOTO.BMP). Prints each failed check and ends with
// exit code 1 when there was one.
#include "TestCheck.h"
#include "vunt/picture_plugin_win32.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <wincodec.h>
#include <windows.h>

namespace {

struct Plugin {
    VuntSpiIsSupportedFunction isSupported = nullptr;
    VuntSpiGetPictureFunction getPicture = nullptr;
    VuntSpiRefusalFunction refusal = nullptr;
};

std::string Reason(const Plugin& plugin) {
    const char* text = plugin.refusal();
    return text != nullptr ? text : "(null)";
}

std::vector<char> ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Ask(const Plugin& plugin, const char* file) {
    HANDLE handle = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    const int result = plugin.isSupported(file, reinterpret_cast<ULONG_PTR>(handle));
    CloseHandle(handle);
    return result;
}

// GetPicture of a file on disk, or (memory) of its bytes in memory; the header's biSize and
// bits a pixel on success.
int Get(const Plugin& plugin, const char* file, bool memory, DWORD& headerSize, WORD& bitCount) {
    HLOCAL info = nullptr, bits = nullptr;
    const std::vector<char> data = memory ? ReadAll(file) : std::vector<char>{};
    const int result =
        memory ? plugin.getPicture(data.data(), static_cast<LONG_PTR>(data.size()),
                                   VUNT_SPI_INPUT_MEMORY, &info, &bits, nullptr, 0)
               : plugin.getPicture(file, 0, VUNT_SPI_INPUT_FILE, &info, &bits, nullptr, 0);
    headerSize = 0, bitCount = 0;
    if (info != nullptr) {
        const auto* head = static_cast<const BITMAPINFOHEADER*>(LocalLock(info));
        headerSize = head->biSize, bitCount = head->biBitCount;
        LocalUnlock(info);
        LocalFree(info);
    }
    if (bits != nullptr) LocalFree(bits);
    return result;
}

// Each refusal, of both calls, with its reason; a success after a refusal clears it.
void RefusalsSayWhy(const Plugin& plugin) {
    std::ofstream("noext", std::ios::binary) << "a text no plug-in knows";
    const struct {
        const char* file;
        bool ask;
        int result;
        const char* reason;
    } cases[] = {
        {"pattern.ppm", true, 0, "no imaging codec of this system decodes .ppm"},
        {"pic.TST", true, 0, "no imaging codec of this system decodes .tst"},
        {"noext", true, 0, "no imaging codec of this system decodes this file"},
        {"PHOTO.BMP", true, 1, ""},
        {"pattern.ppm", false, VUNT_PICTURE_UNKNOWN_FORMAT,
         "no imaging codec of this system decodes .ppm"},
        {"broken.png", false, VUNT_PICTURE_BROKEN_DATA, "broken PNG data"},
        {"pattern.png", false, VUNT_PICTURE_OK, ""},
        {"missing.png", false, VUNT_PICTURE_READ_ERROR, "the file could not be read"},
    };
    std::ofstream("pic.TST", std::ios::binary) << "a text no plug-in knows";
    for (const auto& c : cases) {
        DWORD size = 0;
        WORD bits = 0;
        const int result = c.ask ? Ask(plugin, c.file) : Get(plugin, c.file, false, size, bits);
        const std::string reason = Reason(plugin);
        std::printf("%s %s: %d, \"%s\"\n", c.ask ? "IsSupported" : "GetPicture", c.file, result,
                    reason.c_str());
        CHECK(result == c.result && reason == c.reason, "%s %s: %d \"%s\", want %d \"%s\"",
              c.ask ? "IsSupported" : "GetPicture", c.file, result, reason.c_str(), c.result,
              c.reason);
    }
    for (const ULONG_PTR none : {ULONG_PTR{0}, reinterpret_cast<ULONG_PTR>(INVALID_HANDLE_VALUE)}) {
        const int unopened = plugin.isSupported("pattern.png", none);
        CHECK(unopened == 0 && Reason(plugin) == "the file could not be opened",
              "IsSupported without a handle (%p): %d \"%s\"", reinterpret_cast<void*>(none),
              unopened, Reason(plugin).c_str());
    }
}

// The other form of the interface: IsSupported handed the file's first 2 KB, GetPicture the
// whole file in memory.
void MemoryFormsWork(const Plugin& plugin) {
    for (const char* file : {"pattern.png", "pattern.ppm"}) {
        std::vector<char> head = ReadAll(file);
        head.resize(2048);
        const int result = plugin.isSupported(file, reinterpret_cast<ULONG_PTR>(head.data()));
        const bool want = std::strcmp(file, "pattern.png") == 0;
        CHECK((result != 0) == want, "IsSupported of the 2 KB block of %s: %d", file, result);
    }
    DWORD size = 0;
    WORD bits = 0;
    const int result = Get(plugin, "pattern.png", true, size, bits);
    CHECK(result == 0 && size == sizeof(BITMAPV5HEADER) && bits == 32,
          "GetPicture of pattern.png in memory: %d, header %lu, %u-bit", result,
          static_cast<unsigned long>(size), bits);
    const std::vector<char> ppm = ReadAll("pattern.ppm");
    HLOCAL info = nullptr, pixels = nullptr;
    const int refused = plugin.getPicture(ppm.data(), static_cast<LONG_PTR>(ppm.size()),
                                          VUNT_SPI_INPUT_MEMORY, &info, &pixels, nullptr, 0);
    CHECK(refused == VUNT_PICTURE_UNKNOWN_FORMAT && info == nullptr && pixels == nullptr &&
              Reason(plugin) == "no imaging codec of this system decodes this file",
          "GetPicture of pattern.ppm in memory: %d \"%s\"", refused, Reason(plugin).c_str());
}

// The decoders the system's imaging component lists, and what becomes of a WebP photo: shown
// for the report, not checked (Wine 8 has no WebP or HEIF codec).
void PrintCodecs(const Plugin& plugin) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    IEnumUnknown* all = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&factory))) &&
        SUCCEEDED(
            factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &all))) {
        IUnknown* next = nullptr;
        ULONG fetched = 0;
        while (all->Next(1, &next, &fetched) == S_OK) {
            IWICBitmapDecoderInfo* info = nullptr;
            wchar_t name[128] = {}, extensions[128] = {};
            UINT length = 0;
            if (SUCCEEDED(next->QueryInterface(IID_PPV_ARGS(&info)))) {
                info->GetFriendlyName(128, name, &length);
                info->GetFileExtensions(128, extensions, &length);
                info->Release();
            }
            std::printf("codec: %ls (%ls)\n", name, extensions);
            next->Release();
        }
        all->Release();
    }
    if (factory != nullptr) factory->Release();
    CoUninitialize();
    DWORD size = 0;
    WORD bits = 0;
    const int webp = Get(plugin, "photo.webp", false, size, bits);
    std::printf("photo.webp: %d \"%s\"\n", webp, Reason(plugin).c_str());
}

} // namespace

int main(int argc, char** argv) {
    const char* name = argc > 1 ? argv[1] : "";
    HMODULE dll = LoadLibraryA(name);
    Plugin plugin;
    if (dll != nullptr) {
        plugin.isSupported = reinterpret_cast<VuntSpiIsSupportedFunction>(
            reinterpret_cast<void*>(GetProcAddress(dll, VUNT_IS_SUPPORTED_NAME)));
        plugin.getPicture = reinterpret_cast<VuntSpiGetPictureFunction>(
            reinterpret_cast<void*>(GetProcAddress(dll, VUNT_GET_PICTURE_NAME)));
        plugin.refusal = reinterpret_cast<VuntSpiRefusalFunction>(
            reinterpret_cast<void*>(GetProcAddress(dll, VUNT_PICTURE_REFUSAL_NAME)));
    }
    CHECK(plugin.isSupported != nullptr && plugin.getPicture != nullptr &&
              plugin.refusal != nullptr,
          "%s: not loaded, or an export is missing", name);
    if (plugin.refusal == nullptr) return vunttest::Tally();
    std::printf("%s\n", name);
    RefusalsSayWhy(plugin);
    MemoryFormsWork(plugin);
    PrintCodecs(plugin);
    return vunttest::Tally();
}
