// Process services of the POSIX backends: termination signals as a clean end, and the choice
// of the program folder (the user's own, or none).
#include "backends/posix/PosixPlatform.h"

#include "common/ProgramFolder.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vunt {

namespace {

// The handler sets this to 1 instead of counting, so several signals that arrive before the next
// TakeTerminationRequest come out as one request.
volatile std::sig_atomic_t TerminationRequests = 0;
// TakeTerminationRequest clears the request but leaves this alone, because EndAfterTermination
// still needs the signal number after the request has been taken.
volatile std::sig_atomic_t TerminationSignal = 0; // the first that asked, kept to the end

// It only stores to sig_atomic_t variables, since a handler may interrupt the program anywhere,
// even inside malloc or stdio.
extern "C" void OnTerminationSignal(int sig) {
    TerminationRequests = 1;
    if (TerminationSignal == 0) TerminationSignal = sig;
}

// Creates the folder and its missing parents, each new one readable by its owner only (the
// program folder holds the settings and the password's hash).
void MakeOwnFolders(const std::filesystem::path& folder, std::error_code& error) {
    // The path grows one part a round: /home/u/x gives /, /home, /home/u, /home/u/x. Each round
    // overwrites error, so the caller checks that the folder exists instead of relying on it.
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        // create_directory returns true only for a folder it has just made, so existing parents
        // keep their modes.
        if (std::filesystem::create_directory(partial, error))
            std::filesystem::permissions(partial, std::filesystem::perms::owner_all, error);
    }
}

} // namespace

std::string ConfigProgramFolder(const char* xdgConfigHome, const char* home,
                                const std::string& passwordHome) {
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome) + "/vunt-screensaver";
    // An empty or relative HOME falls through to the password database's home, which must pass the
    // same test for a leading slash below.
    std::string base = home != nullptr && home[0] == '/' ? home : passwordHome;
    if (base.empty() || base[0] != '/') return {};
    return base + "/.config/vunt-screensaver";
}

std::string PasswordDatabaseHome() {
    // getpwuid_r puts the entry's strings in this buffer, so pw_dir is copied into the returned
    // string before the buffer goes.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is not an error to getpwuid_r: it returns 0 and leaves found null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

std::string ProgramFolderProblem(const std::string& folder) {
    struct stat st {};
    // stat follows symlinks, so for a linked folder the owner and mode checked below are the
    // target's.
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "cannot use the program folder " + folder + ": not a folder";
    if (st.st_uid != getuid())
        return "the program folder " + folder + " belongs to another user; it is not used";
    // Either write bit is enough to refuse: 0775 fails by its group bit, 0755 passes.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return "the program folder " + folder + " may be written by others (mode " + mode +
               "); it is not used (chmod go-w " + folder + ")";
    }
    return {};
}

void InstallTerminationHandlers() {
    struct sigaction action {};
    // sa_flags stays zero, without SA_RESTART, so a blocking call that a signal interrupts can
    // return with EINTR.
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

int EndAfterTermination(int code) {
    const int sig = TerminationSignal;
    if (sig == 0 || code != 0) return code;
    // Death by a signal skips the flushing that exit does, so buffered output must go out first.
    std::fflush(stdout);
    std::fflush(stderr);
    struct sigaction action {};
    // With our own handler still installed, raise would only set the request again and return.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    // A blocked signal would merely stay pending after raise.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(sig);
    return 128 + sig; // not reached: the default action ends the process
}

bool TakeTerminationRequest() {
    if (TerminationRequests == 0) return false;
    TerminationRequests = 0;
    return true;
}

bool TerminationPending() {
    return TerminationRequests != 0;
}

std::string PrepareProgramFolder(const std::string& folder, std::string& problem) {
    std::error_code error;
    // Set ahead for the early returns below; ProgramFolderProblem's answer replaces it, empty on
    // success.
    problem = "cannot make the program folder " + folder;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (folder.empty() || error) return {};
    MakeOwnFolders(absolute, error);
    if (!std::filesystem::is_directory(absolute, error)) return {};
    // This works on the text alone: /a/b/../c/ becomes /a/c/, and the loop then drops the final
    // slash but keeps a bare root.
    std::string normal = absolute.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    problem = ProgramFolderProblem(normal);
    return problem.empty() ? normal : std::string();
}

bool PortableCopyFolder(const std::string& folder) {
    if (folder.empty() || access(folder.c_str(), W_OK) != 0) return false;
    return access(JoinPath(folder, kInstalledCopyMark).c_str(), F_OK) != 0;
}

std::string DefaultProgramFolder(std::string& problem) {
    const std::string own = FolderOf(ProcessExecutablePath());
    problem.clear();
    // A problem with the executable's own folder is not reported; it only moves the choice on to
    // the configuration folder.
    if (PortableCopyFolder(own) && ProgramFolderProblem(own).empty()) return own;
    const std::string config = ConfigProgramFolder(std::getenv("XDG_CONFIG_HOME"),
                                                   std::getenv("HOME"), PasswordDatabaseHome());
    if (config.empty()) {
        problem = "cannot find your home folder (no HOME and none in the password database)";
        return {};
    }
    return PrepareProgramFolder(config, problem);
}

std::string ProgramFolderToRead(const std::string& home, std::string& problem) {
    std::string folder = home;
    problem.clear();
    if (folder.empty()) {
        const std::string own = FolderOf(ProcessExecutablePath());
        if (PortableCopyFolder(own) && ProgramFolderProblem(own).empty()) return own;
        folder = ConfigProgramFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"),
                                     PasswordDatabaseHome());
        if (folder.empty()) {
            problem = "cannot find your home folder (no HOME and none in the password database)";
            return {};
        }
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error) {
        problem = "cannot use the program folder " + folder;
        return {};
    }
    std::string normal = absolute.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    // A missing folder is returned with problem still empty, before the ownership check, which
    // would reject it as not a folder.
    if (!std::filesystem::exists(normal, error)) return normal;
    problem = ProgramFolderProblem(normal);
    return problem.empty() ? normal : std::string();
}

} // namespace vunt
