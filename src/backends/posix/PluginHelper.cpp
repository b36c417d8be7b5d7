// The plug-in helper process: fork, load and call the plug-in in the child, read its reply
// through a pipe with a time limit in the parent.
#include "backends/posix/PluginHelper.h"

#include "backends/posix/PosixPlatform.h"
#include "backends/posix/SafeFiles.h"
#include "common/Trace.h"
#include "vunt/picture_plugin.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vunt {
namespace {

// The fixed head of the helper's reply; the two blocks follow it.
struct ReplyHead {
    std::int32_t outcome = static_cast<std::int32_t>(PluginOutcome::Broke);
    std::int32_t result = 0;
    std::uint64_t infoBytes = 0, bitsBytes = 0;
};

// The exit code of a helper whose plug-in ended the process itself.
constexpr int kPluginExited = 3;

extern "C" void ExitAtOnce() {
    _exit(kPluginExited);
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::size_t BlockBytes(void* block) {
    return block == nullptr ? 0 : malloc_usable_size(block);
}

// Closes every descriptor above standard error but the two the helper needs (the instance lock
// and the saver's files stay with the saver).
void CloseOtherFiles(int keepA, int keepB) {
    const unsigned low = static_cast<unsigned>(keepA < keepB ? keepA : keepB);
    const unsigned high = static_cast<unsigned>(keepA < keepB ? keepB : keepA);
    if (low > 3) close_range(3, low - 1, 0);
    if (high > low + 1) close_range(low + 1, high - 1, 0);
    close_range(high + 1, ~0u, 0);
}

// The child's side: it dies with the saver, plain signal dispositions (a crash ends the helper),
// no standard output (the trace may be there), and exit() of a plug-in ends it without the
// saver's exit handlers.
void PrepareHelper(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        std::signal(sig, SIG_DFL);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    std::atexit(ExitAtOnce);
}

ReplyHead CallExport(void* library, PluginRequest request, const std::string& picturePath,
                     void** info, void** bits) {
    ReplyHead head;
    const char* name =
        request == PluginRequest::IsSupported ? VUNT_IS_SUPPORTED_NAME : VUNT_GET_PICTURE_NAME;
    void* symbol = dlsym(library, name);
    head.outcome = static_cast<std::int32_t>(symbol == nullptr ? PluginOutcome::NoExport
                                                               : PluginOutcome::Answered);
    if (symbol == nullptr) return head;
    if (request == PluginRequest::IsSupported) {
        std::FILE* file = OpenRegularStream(picturePath);
        head.result = reinterpret_cast<VuntIsSupportedFunction>(symbol)(picturePath.c_str(), file);
        return head;
    }
    head.result = reinterpret_cast<VuntGetPictureFunction>(symbol)(picturePath.c_str(), 0, 0, info,
                                                                   bits, nullptr, 0);
    if (head.result != VUNT_PICTURE_OK) return head;
    head.infoBytes = BlockBytes(*info);
    head.bitsBytes = BlockBytes(*bits);
    return head;
}

[[noreturn]] void RunHelper(pid_t parent, int out, int library, PluginRequest request,
                            const std::string& picturePath) {
    CloseOtherFiles(out, library);
    PrepareHelper(parent);
    const std::string libraryPath = "/proc/self/fd/" + std::to_string(library);
    void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ReplyHead head;
    head.outcome = static_cast<std::int32_t>(PluginOutcome::NotLoaded);
    void* info = nullptr;
    void* bits = nullptr;
    if (handle != nullptr) head = CallExport(handle, request, picturePath, &info, &bits);
    const bool sent = WriteAll(out, &head, sizeof head) &&
                      WriteAll(out, info, static_cast<std::size_t>(head.infoBytes)) &&
                      WriteAll(out, bits, static_cast<std::size_t>(head.bitsBytes));
    _exit(sent ? 0 : 1);
}

std::int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

// Waits until fd can be read; false at the deadline, when a polite end is asked for, or on an
// error.
bool WaitReadable(int fd, std::int64_t deadline) {
    while (!TerminationPending()) {
        const std::int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left < 100 ? left : 100));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
    return false;
}

// Reads exactly size bytes before the deadline; false also at the end of the pipe.
bool ReadAll(int fd, void* data, std::size_t size, std::int64_t deadline) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        if (!WaitReadable(fd, deadline)) return false;
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whether the pipe ends before the deadline with nothing more in it.
bool AtEnd(int fd, std::int64_t deadline) {
    char extra = 0;
    while (WaitReadable(fd, deadline)) {
        const ssize_t n = read(fd, &extra, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 0;
    }
    return false;
}

bool ReadReply(int fd, std::int64_t deadline, PluginReply& reply) {
    ReplyHead head;
    if (!ReadAll(fd, &head, sizeof head, deadline)) return false;
    if (head.outcome < 0 || head.outcome > static_cast<std::int32_t>(PluginOutcome::Broke) ||
        head.infoBytes > kMaxPluginBlockBytes || head.bitsBytes > kMaxPluginBlockBytes) {
        return false;
    }
    reply.outcome = static_cast<PluginOutcome>(head.outcome);
    reply.result = head.result;
    reply.info.resize(static_cast<std::size_t>(head.infoBytes));
    reply.bits.resize(static_cast<std::size_t>(head.bitsBytes));
    return ReadAll(fd, reply.info.data(), reply.info.size(), deadline) &&
           ReadAll(fd, reply.bits.data(), reply.bits.size(), deadline) && AtEnd(fd, deadline);
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

// Whether the plug-in and its folder belong to the user or root and no one else may write them;
// says once on standard error when they do not.
bool PluginTrusted(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat file {
    }, dir{};
    if (stat(path.c_str(), &file) != 0 || stat(folder.c_str(), &dir) != 0) return true;
    if (OwnerMayTrust(file) && OwnerMayTrust(dir)) return true;
    static std::set<std::string> told;
    if (told.insert(path).second) {
        std::fprintf(stderr,
                     "vunt-screensaver: plug-in %s is not used: it or its folder belongs to "
                     "another user or others may write it\n",
                     path.c_str());
    }
    return false;
}

PluginReply CallTrustedPlugin(Platform& host, PluginRequest request, const std::string& plugin,
                              const std::string& picture, std::uint32_t timeLimitMs) {
    if (!PluginTrusted(plugin)) {
        host.Trace("plugin", "refused:" + TraceWord(plugin));
        return {};
    }
    PluginReply reply = RunPluginCall(request, plugin, picture, timeLimitMs);
    if (reply.outcome == PluginOutcome::Broke) host.Trace("plugin", "broke:" + TraceWord(plugin));
    return reply;
}

} // namespace

PluginReply PosixPlatform::PluginIsSupported(const std::string& pluginPath,
                                             const std::string& picturePath) {
    return CallTrustedPlugin(*this, PluginRequest::IsSupported, pluginPath, picturePath,
                             pluginTimeLimitMs);
}

PluginReply PosixPlatform::PluginGetPicture(const std::string& pluginPath,
                                            const std::string& picturePath) {
    return CallTrustedPlugin(*this, PluginRequest::GetPicture, pluginPath, picturePath,
                             pluginTimeLimitMs);
}

PluginCall StartPluginCall(PluginRequest request, const std::string& pluginPath,
                           const std::string& picturePath, std::uint32_t timeLimitMs) {
    PluginCall call;
    const int library = OpenRegularFile(pluginPath);
    if (library < 0) return call;
    call.state = PluginCall::State::Failed;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        close(library);
        return call;
    }
    std::fflush(nullptr); // the helper must not write out what the saver has buffered
    call.deadline = NowMs() + timeLimitMs;
    const pid_t parent = getpid();
    call.pid = fork();
    if (call.pid == 0) {
        close(pipeFds[0]);
        RunHelper(parent, pipeFds[1], library, request, picturePath);
    }
    close(pipeFds[1]);
    close(library);
    if (call.pid < 0) {
        close(pipeFds[0]);
        return call;
    }
    call.pipe = pipeFds[0];
    call.state = PluginCall::State::Running;
    return call;
}

bool PluginCallReady(const PluginCall& call) {
    if (call.state != PluginCall::State::Running) return true;
    pollfd wait{call.pipe, POLLIN, 0};
    return poll(&wait, 1, 0) != 0 || NowMs() >= call.deadline;
}

PluginReply FinishPluginCall(PluginCall& call) {
    PluginReply reply;
    if (call.state == PluginCall::State::NotLoaded) return reply;
    const bool complete =
        call.state == PluginCall::State::Running && ReadReply(call.pipe, call.deadline, reply);
    if (call.state == PluginCall::State::Running) {
        close(call.pipe);
        if (!complete) kill(call.pid, SIGKILL);
        const int status = WaitFor(call.pid);
        if (complete && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            call = PluginCall{};
            return reply;
        }
    }
    call = PluginCall{};
    reply = PluginReply{};
    reply.outcome = PluginOutcome::Broke;
    return reply;
}

PluginReply RunPluginCall(PluginRequest request, const std::string& pluginPath,
                          const std::string& picturePath, std::uint32_t timeLimitMs) {
    PluginCall call = StartPluginCall(request, pluginPath, picturePath, timeLimitMs);
    return FinishPluginCall(call);
}

} // namespace vunt
