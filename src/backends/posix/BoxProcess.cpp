// Desktop boxes in a child process: the program started again in its box mode, so that a polite
// end asked for while a box is open can take the box down.
#include "backends/posix/PosixPlatform.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vunt {

namespace {

// The child's side, between fork and exec: only async-signal-safe calls (the parent may run
// threads). Its own process group, the default signal mask, gone when the parent goes.
[[noreturn]] void ExecBox(const pid_t parent, char* const* argv) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close_range(3, ~0u, 0);
    execv(argv[0], argv);
    _exit(127);
}

void SleepBriefly() {
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

} // namespace

BoxRun RunBoxProcess(const std::string& program, const std::string& option,
                     const std::string& caption, const std::string& text, bool (*stopRequested)()) {
    std::string args[] = {program, option, caption, text};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return BoxRun::NotShown;
    if (pid == 0) ExecBox(parent, argv);
    setpgid(pid, pid);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? BoxRun::Answered
                                                                 : BoxRun::NotShown;
        if (done < 0 && errno != EINTR) return BoxRun::NotShown;
        if (stopRequested()) {
            kill(-pid, SIGTERM);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return BoxRun::Stopped;
        }
        SleepBriefly();
    }
}

} // namespace vunt
