// The priority of a thread that reads for a run nobody waits for (an automatic or watch-triggered
// check, `--background` on the command line): it reads only when no other program wants the disk,
// and computes only when a core is free. Linux only; elsewhere every call does nothing.
#pragma once

#include <optional>

namespace bw {

// Puts the calling thread in the idle I/O class and, with `cpu`, at the lowest CPU priority
// (nice 19). A CPU priority once lowered may not be raised again without privilege, so `cpu` is
// for threads that end with the work. Returns the I/O priority the thread had, for
// RestoreIoPriority; nullopt where there is none to restore.
std::optional<int> LowerThreadPriority(bool cpu);

// Gives the calling thread back an I/O priority LowerThreadPriority returned.
void RestoreIoPriority(std::optional<int> previous);

// The calling thread's priority as the system reports it, for tests that look from inside a
// worker; nullopt on a host without these priorities.
struct ThreadPriorityReading {
  bool idle_io = false;  // in the idle I/O class
  int nice = 0;
};
std::optional<ThreadPriorityReading> CurrentThreadPriority();

}  // namespace bw
