// The plug-in helper process's side: receive a call, load the descriptor it came with, call the
// export, end what the plug-in left running, reply; again until the saver's socket ends.
#include "backends/posix/PluginHelper.h"
#include "backends/posix/ProcessTree.h"
#include "backends/posix/SafeFiles.h"
#include "vunt/picture_plugin.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vunt {
namespace {

// The exit code of a helper whose plug-in ended the process itself.
constexpr int kPluginExited = 3;
// A helper holding this many plug-ins that would not unload is started afresh.
constexpr std::size_t kMaxStayingPlugins = 64;

// The names of the plug-ins that stayed loaded after their call (a C++ plug-in with unique
// symbols cannot be unloaded), with their files. Another file is never loaded under one of these
// names: the loader would hand back the one already loaded instead of the file it was given.
struct StayingPlugin {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};
std::vector<StayingPlugin> StayingNames;

extern "C" void ExitAtOnce() {
    _exit(kPluginExited);
}

struct Call {
    PluginRequest request = PluginRequest::IsSupported;
    int library = -1;
    std::string picture;
};

bool ReadAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The head's first bytes carry the descriptor; the rest of the head and the path follow.
bool ReceiveCall(Call& call) {
    PluginRequestHead head;
    iovec part{&head, sizeof head};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = recvmsg(kPluginHelperSocket, &message, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS &&
            c->cmsg_len == CMSG_LEN(sizeof(int)))
            std::memcpy(&call.library, CMSG_DATA(c), sizeof(int));
    }
    if (!ReadAll(kPluginHelperSocket, reinterpret_cast<char*>(&head) + n,
                 sizeof head - static_cast<std::size_t>(n)) ||
        head.magic != kPluginRequestMagic || head.pictureBytes > kMaxPluginPathBytes ||
        head.request > static_cast<std::uint8_t>(PluginRequest::GetPicture))
        return false;
    call.request = static_cast<PluginRequest>(head.request);
    call.picture.resize(head.pictureBytes);
    return ReadAll(kPluginHelperSocket, call.picture.data(), call.picture.size());
}

std::size_t BlockBytes(void* block) {
    return block == nullptr ? 0 : malloc_usable_size(block);
}

// The picture handed to IsSupported, closed afterwards unless the plug-in closed it itself.
struct HandedFile {
    std::FILE* file = nullptr;
    int fd = -1;
    struct stat st {};
    explicit HandedFile(const std::string& path) : file(OpenRegularStream(path)) {
        if (file != nullptr && fstat(fd = fileno(file), &st) != 0) fd = -1;
    }
    ~HandedFile() {
        struct stat now {};
        if (file != nullptr && fd >= 0 && fstat(fd, &now) == 0 && now.st_ino == st.st_ino &&
            now.st_dev == st.st_dev)
            std::fclose(file);
    }
};

// The plug-in's words for the refusal it just made, asked before it is unloaded.
std::string AskRefusal(void* library) {
    void* symbol = dlsym(library, VUNT_PICTURE_REFUSAL_NAME);
    if (symbol == nullptr) return {};
    return BoundedRefusal(reinterpret_cast<VuntPictureRefusalFunction>(symbol)());
}

PluginReplyHead CallExport(void* library, const Call& call, void** info, void** bits,
                           std::string& refusal) {
    PluginReplyHead head;
    const char* name =
        call.request == PluginRequest::IsSupported ? VUNT_IS_SUPPORTED_NAME : VUNT_GET_PICTURE_NAME;
    void* symbol = dlsym(library, name);
    head.outcome = static_cast<std::int32_t>(symbol == nullptr ? PluginOutcome::NoExport
                                                               : PluginOutcome::Answered);
    if (symbol == nullptr) return head;
    if (call.request == PluginRequest::IsSupported) {
        HandedFile handed(call.picture);
        head.result =
            reinterpret_cast<VuntIsSupportedFunction>(symbol)(call.picture.c_str(), handed.file);
        if (head.result == 0) refusal = AskRefusal(library);
        return head;
    }
    head.result = reinterpret_cast<VuntGetPictureFunction>(symbol)(call.picture.c_str(), 0, 0, info,
                                                                   bits, nullptr, 0);
    if (head.result != VUNT_PICTURE_OK) {
        refusal = AskRefusal(library);
        return head;
    }
    head.infoBytes = BlockBytes(*info);
    head.bitsBytes = BlockBytes(*bits);
    return head;
}

// Ends every process the plug-in started and left (the helper adopts their orphans); false when
// one would not go within a second.
bool EndLeftovers() {
    int status = 0;
    if (waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD) return true;
    KillProcessTree(getpid(), false);
    for (int tries = 0; tries < 1000; ++tries) {
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid < 0 && errno == ECHILD) return true;
        if (pid == 0) {
            const timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
    }
    return false;
}

std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Whether a plug-in other than the file of st stayed loaded under name.
bool NameTaken(const std::string& name, const struct stat& st) {
    return std::any_of(StayingNames.begin(), StayingNames.end(), [&](const StayingPlugin& p) {
        return p.name == name && (p.device != st.st_dev || p.inode != st.st_ino);
    });
}

bool Staying(const std::string& name) {
    return std::any_of(StayingNames.begin(), StayingNames.end(),
                       [&](const StayingPlugin& p) { return p.name == name; });
}

// Loads the descriptor (under a name no plug-in that stayed has), calls the export and unloads.
PluginReplyHead LoadAndCall(const Call& call, void** info, void** bits, std::string& refusal) {
    PluginReplyHead head;
    head.outcome = static_cast<std::int32_t>(PluginOutcome::NotLoaded);
    std::vector<int> copies;
    int fd = call.library;
    struct stat st {};
    if (fstat(fd, &st) != 0) return head;
    while (fd >= 0 && NameTaken(DescriptorPath(fd), st)) {
        fd = fcntl(call.library, F_DUPFD_CLOEXEC, fd + 1);
        copies.push_back(fd);
    }
    const std::string path = DescriptorPath(fd);
    void* handle = fd >= 0 ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (handle != nullptr) {
        head = CallExport(handle, call, info, bits, refusal);
        dlclose(handle);
        if (void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(still);
            if (!Staying(path)) StayingNames.push_back({path, st.st_dev, st.st_ino});
        }
    }
    for (int copy : copies) {
        if (copy >= 0) close(copy);
    }
    return head;
}

// One call; false when the helper must end after it (too many plug-ins stayed loaded, one left
// a thread or a process that would not end, or the reply could not be sent).
bool ServeCall(const Call& call) {
    void* info = nullptr;
    void* bits = nullptr;
    std::string refusal;
    PluginReplyHead head = LoadAndCall(call, &info, &bits, refusal);
    head.refusalBytes = static_cast<std::uint32_t>(refusal.size());
    if (call.library >= 0) close(call.library);
    const bool clean =
        EndLeftovers() && OwnThreadCount() == 1 && StayingNames.size() < kMaxStayingPlugins;
    head.helperEnds = clean ? 0 : 1;
    const bool sent = WriteAll(kPluginHelperSocket, &head, sizeof head) &&
                      WriteAll(kPluginHelperSocket, info, head.infoBytes) &&
                      WriteAll(kPluginHelperSocket, bits, head.bitsBytes) &&
                      WriteAll(kPluginHelperSocket, refusal.data(), refusal.size());
    std::free(info);
    std::free(bits);
    return sent && clean;
}

} // namespace

void ServePluginCalls(int saverPid) {
    // It dies with the saver, adopts every orphan of what a plug-in starts, keeps no descriptor
    // of the saver's but its socket, and exit() by a plug-in ends it without the saver's exit
    // handlers.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != saverPid) _exit(1);
    setsid();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    close_range(kPluginHelperSocket + 1, ~0u, 0);
    // The saver's frames come first: the helper takes what time they leave, as the worker does.
    setpriority(PRIO_PROCESS, 0, 10);
    // A crash ends the helper plainly (no sanitizer's report of a plug-in's fault).
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) std::signal(sig, SIG_DFL);
    std::atexit(ExitAtOnce);
    for (;;) {
        Call call;
        if (!ReceiveCall(call) || !ServeCall(call)) _exit(0);
    }
}

} // namespace vunt
