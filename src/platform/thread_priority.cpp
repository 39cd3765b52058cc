#include "platform/thread_priority.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace bw {

#ifdef __linux__
namespace {

// From linux/ioprio.h, which not every C library installs.
constexpr int kWhoProcess = 1;  // IOPRIO_WHO_PROCESS: with id 0, the calling thread
constexpr int kClassShift = 13;
constexpr int kClassIdle = 3;
constexpr int kLowestCpu = 19;

int GetIoPriority() {
  return static_cast<int>(syscall(SYS_ioprio_get, kWhoProcess, 0));
}

bool SetIoPriority(int value) {
  return syscall(SYS_ioprio_set, kWhoProcess, 0, value) == 0;
}

id_t ThisThread() {
  return static_cast<id_t>(syscall(SYS_gettid));
}

}  // namespace

std::optional<int> LowerThreadPriority(bool cpu) {
  // Both are hints: a system that refuses them still gets its check, at normal priority.
  const int previous = GetIoPriority();
  const bool lowered = SetIoPriority(kClassIdle << kClassShift);
  // Linux keeps a nice value per thread, so this leaves the rest of the program alone.
  if (cpu) setpriority(PRIO_PROCESS, ThisThread(), kLowestCpu);
  if (!lowered || previous < 0) return std::nullopt;
  return previous;
}

void RestoreIoPriority(std::optional<int> previous) {
  if (previous) SetIoPriority(*previous);
}

std::optional<ThreadPriorityReading> CurrentThreadPriority() {
  const int io = GetIoPriority();
  if (io < 0) return std::nullopt;
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, ThisThread());
  if (nice == -1 && errno != 0) return std::nullopt;
  return ThreadPriorityReading{(io >> kClassShift) == kClassIdle, nice};
}

#else

std::optional<int> LowerThreadPriority(bool) {
  return std::nullopt;
}

void RestoreIoPriority(std::optional<int>) {}

std::optional<ThreadPriorityReading> CurrentThreadPriority() {
  return std::nullopt;
}

#endif

}  // namespace bw
