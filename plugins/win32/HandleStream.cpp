// A read-only COM stream over a borrowed file handle: IsSupported is handed an open file, and the
// codecs' signature patterns (some at the file's end) are matched through this stream.
#include "HandleStream.h"

#include <new>

namespace vuntwic {

namespace {

// Presents a Win32 file handle as an IStream that can be read, sought and measured, while calls
// that would change the file are refused. The stream keeps no position of its own: Read and Seek
// move the handle's file pointer, which other users of the handle share. StreamOnHandle creates
// the object, which deletes itself at its last Release, and the handle must stay open until then.
class HandleStream final : public IStream {
  public:
    explicit HandleStream(HANDLE file) : file_(file) {}
    HandleStream(const HandleStream&) = delete;
    HandleStream& operator=(const HandleStream&) = delete;

    // The three interfaces form a single inheritance chain, so one pointer serves for each; a
    // refused request still sets *out to null, as COM requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied first because the member is gone after delete.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // A short read is a success code: asking for 12 bytes with 10 left gives S_FALSE and a count
    // of 10, so callers must check the count as well.
    HRESULT STDMETHODCALLTYPE Read(void* data, ULONG size, ULONG* read) override {
        DWORD got = 0;
        const BOOL ok = ReadFile(file_, data, size, &got, nullptr);
        if (read != nullptr) *read = got;
        if (!ok) return STG_E_READFAULT;
        return got == size ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                   ULARGE_INTEGER* position) override {
        const DWORD method = origin == STREAM_SEEK_SET   ? FILE_BEGIN
                             : origin == STREAM_SEEK_CUR ? FILE_CURRENT
                                                         : FILE_END;
        LARGE_INTEGER now{};
        // An unknown origin such as 3 was mapped to FILE_END above; testing it first keeps the
        // file pointer from moving.
        if (origin > STREAM_SEEK_END || !SetFilePointerEx(file_, move, &now, method)) {
            return STG_E_INVALIDFUNCTION;
        }
        if (position != nullptr) position->QuadPart = static_cast<ULONGLONG>(now.QuadPart);
        return S_OK;
    }
    // The flag is ignored and the name stays null, so the caller has no string to free.
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (stat == nullptr) return STG_E_INVALIDPOINTER;
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file_, &size)) return STG_E_ACCESSDENIED;
        *stat = {};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = static_cast<ULONGLONG>(size.QuadPart);
        stat->grfMode = STGM_READ;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override {
        return STG_E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                     ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    // Succeeds because there are never written bytes to flush.
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

  private:
    HANDLE file_;
    // Starts at 1 for the creator, who takes the pointer over without AddRef.
    ULONG references_ = 1;
};

} // namespace

// The handle is not checked here; a bad one shows up as failing reads and seeks.
IStream* StreamOnHandle(HANDLE file) {
    return new (std::nothrow) HandleStream(file);
}

} // namespace vuntwic
