// Ending a process with everything it started, found through /proc by parent.
#pragma once

#include <sys/types.h>
#include <vector>

namespace vunt {

// Stops the process root and every descendant (SIGSTOP, round after round, until nothing new
// appears: a stopped process forks no more), then kills them all. withRoot false spares root.
// Returns the processes killed.
std::vector<pid_t> KillProcessTree(pid_t root, bool withRoot);
// The children of parent whose session is not session (orphans a plug-in left, adopted by a
// subreaper), from /proc.
std::vector<pid_t> ChildrenOutsideSession(pid_t parent, pid_t session);
// The number of threads of this process.
int OwnThreadCount();

} // namespace vunt
