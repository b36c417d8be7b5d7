// Process trees from /proc (parent, session of each process) and their end: stopped, then killed.
#include "backends/posix/ProcessTree.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace vunt {
namespace {

// Reads the parent and session of the running processes from /proc and uses them to find and end
// whole process trees. Each walk takes a fresh listing through AllProcesses, and TreeOf follows
// the parent links in it down from a root. KillProcessTree repeats that walk, stopping what it
// finds, until nothing new turns up, and then kills it all.
struct ProcessEntry {
    pid_t pid = 0, parent = 0, session = 0;
};

// Reads "pid (name) state ppid pgrp session ..." of /proc/pid/stat; the name may hold anything,
// so the fields are taken after its last ')'.
bool ReadStat(pid_t pid, ProcessEntry& out) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[1024];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    // For "42 (a) b) S 1 42 42" the last ')' leaves " S 1 42 42", which gives parent 1 and session
    // 42.
    const char* end = std::strrchr(text, ')');
    char state = 0;
    int parent = 0, group = 0, session = 0;
    if (end == nullptr ||
        std::sscanf(end + 1, " %c %d %d %d", &state, &parent, &group, &session) != 4)
        return false;
    out = {pid, parent, session};
    return true;
}

std::vector<ProcessEntry> AllProcesses() {
    std::vector<ProcessEntry> out;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return out;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        ProcessEntry process;
        // Names such as "self" give 0 and are skipped; a process that ended since the folder was
        // read fails in ReadStat and is left out.
        if (pid > 0 && *end == '\0' && ReadStat(static_cast<pid_t>(pid), process))
            out.push_back(process);
    }
    closedir(proc);
    return out;
}

// root and its descendants, root first.
std::vector<pid_t> TreeOf(pid_t root) {
    const std::vector<ProcessEntry> all = AllProcesses();
    std::vector<pid_t> tree{root};
    // The list grows while it is walked, so children appended here are searched for children of
    // their own in turn.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const ProcessEntry& p : all) {
            if (p.parent == tree[i] && p.pid != root) tree.push_back(p.pid);
        }
    }
    return tree;
}

} // namespace

std::vector<pid_t> KillProcessTree(pid_t root, bool withRoot) {
    std::vector<pid_t> stopped;
    // A process may fork before its stop arrives, so the tree is read again until a round adds
    // nothing. If 11 forks 12 just before it stops, the next round finds 12. The limit of 64
    // rounds keeps this loop finite.
    for (int round = 0; round < 64; ++round) {
        bool grew = false;
        for (pid_t pid : TreeOf(root)) {
            if (std::find(stopped.begin(), stopped.end(), pid) != stopped.end()) continue;
            // EndLeftovers passes its own process as root, which would freeze itself if it were
            // stopped here.
            if (pid == root && !withRoot) continue;
            kill(pid, SIGSTOP);
            stopped.push_back(pid);
            grew = true;
        }
        if (!grew) break;
    }
    // Killing starts after the stopping is done, because the children of a dead parent get a new
    // one and would drop out of the tree. Nothing is reaped here; EndLeftovers does that with
    // waitpid.
    for (pid_t pid : stopped) kill(pid, SIGKILL);
    return stopped;
}

std::vector<pid_t> ChildrenOutsideSession(pid_t parent, pid_t session) {
    std::vector<pid_t> out;
    for (const ProcessEntry& p : AllProcesses()) {
        if (p.parent == parent && p.session != session) out.push_back(p.pid);
    }
    return out;
}

int OwnThreadCount() {
    int threads = 0;
    DIR* tasks = opendir("/proc/self/task");
    // 0 means the count could not be read; ServeCall asks for exactly 1, so the helper then ends
    // as well.
    if (tasks == nullptr) return 0;
    while (const dirent* entry = readdir(tasks)) threads += entry->d_name[0] != '.';
    closedir(tasks);
    return threads;
}

} // namespace vunt
