// The saver's side of the plug-in helper: the trusted open, the helper's start and end, one call
// over its socket with a time limit, and the platform's two plug-in services.
#include "backends/posix/PluginHelper.h"

#include "backends/posix/PosixPlatform.h"
#include "backends/posix/ProcessTree.h"
#include "backends/posix/SafeFiles.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vunt {
namespace {

// Our executable started with kPluginHelperOption is the helper from its first instruction on.
// (The C library hands an initializer the program's arguments.)
__attribute__((constructor)) void BecomeHelperWhenAsked(int argc, char** argv, char**) {
    if (argc == 3 && std::strcmp(argv[1], kPluginHelperOption) == 0)
        ServePluginCalls(std::atoi(argv[2]));
}

struct HelperProcess {
    pid_t pid = -1;
    int socket = -1;
};

// Calls take turns: one helper, one call at a time. Lifetime: the process; the helper is started
// by the first call and ended by a broken call or EndPluginHelper.
std::mutex CallTurn;
HelperProcess Helper;
std::atomic<int> HelperPidNow{-1}; // Helper.pid, for readers that must not wait for a call
// The helper of the call under way, for InterruptPluginCall (its own lock: the call holds
// CallTurn while it waits).
std::mutex BusyLock;
pid_t BusyHelper = -1;
thread_local const std::atomic<bool>* CancelFlag = nullptr;

std::int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

bool CallCancelled() {
    return TerminationPending() || (CancelFlag != nullptr && CancelFlag->load());
}

// The saver adopts the orphans of a helper that died, so that they can be ended too.
void AdoptOrphans() {
    static std::once_flag once;
    std::call_once(once, [] { prctl(PR_SET_CHILD_SUBREAPER, 1); });
}

// Runs work on a thread that lasts as long as the process. The helper's death signal
// (PR_SET_PDEATHSIG) comes when the thread that started it ends, and a worker's thread ends with
// its job: helpers are started here instead.
void OnLastingThread(const std::function<void()>& work) {
    // Never destroyed: the thread waits on it until the process ends.
    struct Lasting {
        std::mutex lock;
        std::condition_variable wake;
        const std::function<void()>* pending = nullptr;
        bool finished = false;
    };
    static Lasting* const lasting = [] {
        auto* made = new Lasting;
        std::thread([made] {
            std::unique_lock<std::mutex> held(made->lock);
            for (;;) {
                made->wake.wait(held, [made] { return made->pending != nullptr; });
                (*made->pending)();
                made->pending = nullptr;
                made->finished = true;
                made->wake.notify_all();
            }
        }).detach();
        return made;
    }();
    std::unique_lock<std::mutex> held(lasting->lock);
    lasting->wake.wait(held, [] { return lasting->pending == nullptr; });
    lasting->pending = &work;
    lasting->finished = false;
    lasting->wake.notify_all();
    lasting->wake.wait(held, [] { return lasting->finished; });
}

bool StartHelper() {
    AdoptOrphans();
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    // The child's end is moved above the standard numbers so that its dup2 to 3 always copies.
    const int child = fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        return false;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, child, kPluginHelperSocket);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // No standard output: the trace may be there.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const std::string saver = std::to_string(getpid());
    char name[] = "vunt-plugin-helper";
    char* argv[] = {name, const_cast<char*>(kPluginHelperOption), const_cast<char*>(saver.c_str()),
                    nullptr};
    std::fflush(nullptr);
    pid_t pid = -1;
    int error = 0;
    OnLastingThread(
        [&] { error = posix_spawn(&pid, "/proc/self/exe", &files, &attributes, argv, environ); });
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(child);
    if (error != 0) {
        close(ends[0]);
        return false;
    }
    Helper = {pid, ends[0]};
    HelperPidNow = pid;
    return true;
}

// Ends the helper with everything it started: its tree first (unless it has already been
// reaped), then the orphans of a helper that had died by itself (they came to the saver, in
// sessions not its own).
void EndHelper(bool reaped = false) {
    if (Helper.pid < 0) return;
    close(Helper.socket);
    int status = 0;
    if (!reaped) {
        KillProcessTree(Helper.pid, true);
        while (waitpid(Helper.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    Helper = HelperProcess{};
    HelperPidNow = -1;
    const pid_t session = getsid(0);
    for (int round = 0; round < 100; ++round) {
        const std::vector<pid_t> orphans = ChildrenOutsideSession(getpid(), session);
        if (orphans.empty()) break;
        for (pid_t orphan : orphans) {
            KillProcessTree(orphan, true);
            waitpid(orphan, &status, 0);
        }
    }
}

// A helper that ended between calls (its plug-in left a thread that crashed it) is replaced.
bool HelperReady() {
    int status = 0;
    if (Helper.pid >= 0 && waitpid(Helper.pid, &status, WNOHANG) == Helper.pid) EndHelper(true);
    return Helper.pid >= 0 || StartHelper();
}

// Waits until fd can be read; false at the deadline, when the call is cancelled, or on an error.
bool WaitReadable(int fd, std::int64_t deadline) {
    while (!CallCancelled()) {
        const std::int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left < 50 ? left : 50));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
    return false;
}

// Reads exactly size bytes before the deadline; false also at the end of the socket.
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

bool SendCall(int socket, PluginRequest request, int library, const std::string& picture) {
    PluginRequestHead head;
    head.request = static_cast<std::uint8_t>(request);
    head.pictureBytes = static_cast<std::uint32_t>(picture.size());
    iovec parts[2] = {{&head, sizeof head}, {const_cast<char*>(picture.data()), picture.size()}};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &library, sizeof(int));
    ssize_t n;
    do {
        n = sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    // A request is small: the socket's buffer takes it whole.
    return n == static_cast<ssize_t>(sizeof head + picture.size());
}

bool ReadReply(int fd, std::int64_t deadline, PluginReply& reply, bool& helperEnds) {
    PluginReplyHead head;
    if (!ReadAll(fd, &head, sizeof head, deadline)) return false;
    const bool known = head.outcome == static_cast<std::int32_t>(PluginOutcome::Answered) ||
                       head.outcome == static_cast<std::int32_t>(PluginOutcome::NotLoaded) ||
                       head.outcome == static_cast<std::int32_t>(PluginOutcome::NoExport);
    if (!known || head.infoBytes > kMaxPluginBlockBytes || head.bitsBytes > kMaxPluginBlockBytes ||
        head.refusalBytes > kMaxPluginRefusalBytes)
        return false;
    reply.outcome = static_cast<PluginOutcome>(head.outcome);
    reply.result = head.result;
    helperEnds = head.helperEnds != 0;
    reply.info.resize(static_cast<std::size_t>(head.infoBytes));
    reply.bits.resize(static_cast<std::size_t>(head.bitsBytes));
    reply.refusal.resize(head.refusalBytes);
    return ReadAll(fd, reply.info.data(), reply.info.size(), deadline) &&
           ReadAll(fd, reply.bits.data(), reply.bits.size(), deadline) &&
           ReadAll(fd, reply.refusal.data(), reply.refusal.size(), deadline);
}

void SetBusy(pid_t pid) {
    std::lock_guard<std::mutex> lock(BusyLock);
    BusyHelper = pid;
}

// One call in the helper (started when none runs); the helper is ended when the call breaks.
PluginReply CallHelper(PluginRequest request, int library, const std::string& picture,
                       std::uint32_t timeLimitMs) {
    std::lock_guard<std::mutex> turn(CallTurn);
    PluginReply reply;
    reply.outcome = PluginOutcome::Broke;
    if (picture.size() > kMaxPluginPathBytes || CallCancelled() || !HelperReady()) return reply;
    const std::int64_t deadline = NowMs() + timeLimitMs;
    SetBusy(Helper.pid);
    bool helperEnds = false;
    const bool complete = SendCall(Helper.socket, request, library, picture) &&
                          ReadReply(Helper.socket, deadline, reply, helperEnds);
    SetBusy(-1);
    if (!complete || helperEnds) EndHelper();
    if (complete) return reply;
    reply = PluginReply{};
    reply.outcome = PluginOutcome::Broke;
    return reply;
}

// Says once for each plug-in on standard error that it is not used.
void TellRefused(const std::string& path) {
    static std::mutex lock;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> guard(lock);
    if (!told.insert(path).second) return;
    std::fprintf(stderr,
                 "vunt-screensaver: plug-in %s is not used: it or its folder belongs to another "
                 "user or others may write it\n",
                 path.c_str());
}

PluginReply CallPlugin(PluginRequest request, const std::string& plugin, const std::string& picture,
                       std::uint32_t timeLimitMs) {
    PluginReply reply = RunPluginCall(request, plugin, picture, timeLimitMs);
    if (reply.outcome == PluginOutcome::Refused) TellRefused(plugin);
    return reply;
}

} // namespace

PluginOpen OpenTrustedPlugin(const std::string& path, int& fd) {
    fd = -1;
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return PluginOpen::NotRegular;
    const int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (dir < 0) return PluginOpen::NotRegular;
    if (fstat(dir, &st) != 0 || !OwnerMayTrust(st)) {
        close(dir);
        return PluginOpen::NotTrusted;
    }
    const int file =
        openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    close(dir);
    if (file < 0) return PluginOpen::NotRegular;
    PluginOpen found = PluginOpen::Opened;
    if (fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) found = PluginOpen::NotRegular;
    if (found == PluginOpen::Opened && !OwnerMayTrust(st)) found = PluginOpen::NotTrusted;
    if (found != PluginOpen::Opened) {
        close(file);
        return found;
    }
    fd = file;
    return found;
}

PluginReply RunPluginCall(PluginRequest request, const std::string& pluginPath,
                          const std::string& picturePath, std::uint32_t timeLimitMs) {
    int library = -1;
    const PluginOpen open = OpenTrustedPlugin(pluginPath, library);
    PluginReply reply;
    if (open == PluginOpen::NotTrusted) reply.outcome = PluginOutcome::Refused;
    if (open != PluginOpen::Opened) return reply;
    reply = CallHelper(request, library, picturePath, timeLimitMs);
    close(library);
    return reply;
}

void SetPluginCancelFlag(const std::atomic<bool>* flag) {
    CancelFlag = flag;
}

void InterruptPluginCall() {
    std::lock_guard<std::mutex> lock(BusyLock);
    if (BusyHelper > 0) kill(BusyHelper, SIGKILL);
}

void EndPluginHelper() {
    InterruptPluginCall();
    std::lock_guard<std::mutex> turn(CallTurn);
    EndHelper();
}

int PluginHelperPid() {
    return HelperPidNow;
}

PluginReply PosixPlatform::PluginIsSupported(const std::string& pluginPath,
                                             const std::string& picturePath) {
    return CallPlugin(PluginRequest::IsSupported, pluginPath, picturePath, pluginTimeLimitMs);
}

PluginReply PosixPlatform::PluginGetPicture(const std::string& pluginPath,
                                            const std::string& picturePath) {
    return CallPlugin(PluginRequest::GetPicture, pluginPath, picturePath, pluginTimeLimitMs);
}

} // namespace vunt
