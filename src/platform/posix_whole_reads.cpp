#include "platform/posix_whole_reads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/posix_status.h"
#include "platform/stop_token.h"

#ifdef BW_HAVE_LIBURING
#include <liburing.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>
#endif

namespace bw {
namespace {

// O_NONBLOCK keeps a FIFO that took a file's place from hanging the open.
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;

std::atomic<bool> g_plain{false};

// Tests' way to break a ring: how many waits on a ring still succeed before one fails (-1: none
// will), with which error, and whether what waits to be submitted reaches the kernel first.
std::atomic<int> g_failing_wait{-1};
std::atomic<int> g_failing_error{0};
std::atomic<bool> g_failing_submitted{false};

// The three steps every file takes, whichever way its calls are made: how a failed open ends,
// what the open file's status decides, and the second look once it has been read.

// The open of `name` failed with `err`: reports how the file ended.
void EndUnopened(int dir, const char* name, int err, size_t index, bool skip_empty,
                 WholeFileSink& sink) {
  FsError error;
  Fail(&error, err);
  if (error.missing) return sink.Done(index, WholeRead::Missing, nullptr, error);
  // Its status may still say it is an empty file, which a caller skipping those leaves out.
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    const bool gone = errno == ENOENT || errno == ENOTDIR;
    return sink.Done(index, gone ? WholeRead::Missing : WholeRead::NotOpened, nullptr, error);
  }
  const FileStat status = StatOf(st);
  const bool empty_file = status.kind == EntryKind::File && status.size == 0;
  sink.Done(index, empty_file && skip_empty ? WholeRead::SkippedEmpty : WholeRead::NotOpened,
            &status, error);
}

// The file is open as `fd`: takes its status into `st`. True when it is a regular file to read
// (an empty one included, which then has nothing to read); otherwise it has been reported.
bool BeginOpened(int fd, size_t index, bool skip_empty, struct stat& st, WholeFileSink& sink) {
  const FsError none;
  if (::fstat(fd, &st) != 0) {
    sink.Done(index, WholeRead::NoStatus, nullptr, none);
    return false;
  }
  const FileStat status = StatOf(st);
  if (status.kind != EntryKind::File) {
    sink.Done(index, WholeRead::NotAFile, &status, none);
    return false;
  }
  if (status.size == 0 && skip_empty) {
    sink.Done(index, WholeRead::SkippedEmpty, &status, none);
    return false;
  }
  return true;
}

// `got` bytes of the open file `fd`, whose status was `st`, have been read: reports whether they
// are the file as it was throughout.
void EndRead(int fd, const struct stat& st, int64_t got, size_t index, WholeFileSink& sink) {
  const FileStat status = StatOf(st);
  const FsError none;
  if (status.size > 0) {
    // A file written to while it was read would get the CRC of no version of it.
    struct stat after;
    if (::fstat(fd, &after) != 0 || after.st_size != st.st_size ||
        after.st_mtim.tv_sec != st.st_mtim.tv_sec || after.st_mtim.tv_nsec != st.st_mtim.tv_nsec ||
        got != status.size) {
      return sink.Done(index, WholeRead::Changed, &status, none);
    }
  }
  sink.Done(index, WholeRead::Read, &status, none);
}

void EndStopped(const struct stat& st, size_t index, WholeFileSink& sink) {
  const FileStat status = StatOf(st);
  sink.Done(index, WholeRead::Stopped, &status, FsError{});
}

void EndCut(const struct stat& st, size_t index, WholeFileSink& sink) {
  const FileStat status = StatOf(st);
  sink.Done(index, WholeRead::Cut, &status, FsError{});
}

// A file that needs a second block is read to the end: say so, once, which lets the kernel hand
// out larger batches (small files, most of a check, are spared the extra call).
void NoteSecondBlock(int fd, int& reads) {
  if (++reads == 2) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

// The open regular file `fd`, whose status was `st`, read from `got` (the bytes already told) to
// its end one call at a time and reported; the caller closes it.
void ReadOpened(int fd, const struct stat& st, size_t index, std::span<uint8_t> buffer,
                const StopToken* stop, WholeFileSink& sink, int64_t got = 0) {
  if (got > 0 && ::lseek(fd, got, SEEK_SET) != got) return EndCut(st, index, sink);
  int reads = 0;
  while (got < st.st_size) {
    if (stop && stop->Requested()) return EndStopped(st, index, sink);
    NoteSecondBlock(fd, reads);
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return EndCut(st, index, sink);
    }
    if (n == 0) break;
    sink.Block(index, buffer.data(), static_cast<size_t>(n));
    got += n;
  }
  EndRead(fd, st, got, index, sink);
}

// One file after another, one call at a time, without an allocation.
void ReadOneAt(int dir, const char* name, size_t index, bool skip_empty, std::span<uint8_t> buffer,
               const StopToken* stop, WholeFileSink& sink) {
  const int fd = ::openat(dir, name, kOpenFlags);
  if (fd < 0) return EndUnopened(dir, name, errno, index, skip_empty, sink);
  struct stat st;
  if (BeginOpened(fd, index, skip_empty, st, sink)) ReadOpened(fd, st, index, buffer, stop, sink);
  ::close(fd);
}

// The files `names` from the one at `first` on.
void ReadPlain(int dir, std::span<const std::string_view> names, size_t first, bool skip_empty,
               std::span<uint8_t> buffer, const StopToken* stop, WholeFileSink& sink) {
  std::string name;
  for (size_t i = first; i < names.size(); ++i) {
    if (stop && stop->Requested()) return;
    name.assign(names[i]);
    ReadOneAt(dir, name.c_str(), i, skip_empty, buffer, stop, sink);
  }
}

#ifdef BW_HAVE_LIBURING

// A thread's ring, with a fixed number of files in flight: each has its own part of the caller's
// buffer, and moves through open, status, reads, second status and close on its own. The status
// calls are made directly: the kernel would hand a statx in a ring to a worker thread, which costs
// more than the call, and an open file's status needs no disk.
//
// A part is small (the buffer shared by every file in flight), so a large file would take
// thousands of reads through the ring, most of them alone in it once its neighbours are done: a
// round trip through the kernel for every part. Such a file is opened through the ring like any
// other and then set aside, open: no further file is begun until those in flight are done, and
// then it is read in the whole buffer. Files are still begun in their order, and a stop while a
// large file is read begins no other.
class WholeReadRing {
 public:
  // Null when a ring cannot be set up for this thread (the caller then makes plain calls).
  static WholeReadRing* ForThisThread();

  ~WholeReadRing() {
    if (ready_) ::io_uring_queue_exit(&ring_);
  }
  WholeReadRing(const WholeReadRing&) = delete;
  WholeReadRing& operator=(const WholeReadRing&) = delete;

  void ReadFiles(int dir, std::span<const std::string_view> names, bool skip_empty,
                 std::span<uint8_t> buffer, const StopToken* stop, WholeFileSink& sink);

 private:
  // Files in flight at once: enough to keep a disk's queue busy on a cold cache.
  static constexpr size_t kInFlight = 32;
  // Each file's part of the buffer is at least this large, so a small buffer has fewer files in
  // flight rather than more calls per file.
  static constexpr size_t kLeastPart = 4096;
  // A file larger than this many parts is set aside: the few reads of a smaller one cost less
  // than a second pass, and on a cold cache it keeps waiting together with the others.
  static constexpr int64_t kMostRingReads = 8;
  // Every file has at most one call in the ring, plus one close: the ring never runs out.
  static constexpr unsigned kEntries = 2 * kInFlight;
  static constexpr uint64_t kCloseTag = ~uint64_t{0};

  enum class Step : uint8_t { Free, Opening, Reading };
  struct Slot {
    Step step = Step::Free;
    size_t index = 0;
    int fd = -1;
    int reads = 0;
    int64_t got = 0;
    struct stat st {};
    std::string name;  // the open's path must live until the ring has taken it
    uint8_t* part = nullptr;
    size_t part_size = 0;
  };
  // A large file, open, waiting for the files in flight to be done.
  struct SetAside {
    size_t index;
    int fd;
    struct stat st;
  };

  WholeReadRing() = default;

  io_uring_sqe* NextEntry();
  void Open(Slot& slot, uint32_t at, int dir);
  void ReadNext(Slot& slot, uint32_t at);
  void Close(Slot& slot);
  // Reads the files set aside one after another in the whole `buffer`, and closes them.
  void ReadSetAside(std::span<uint8_t> buffer, const StopToken* stop, WholeFileSink& sink);
  // The ring failed for good: takes it apart and reads what the call still owes with plain calls,
  // from the file at `next` on.
  void Abandon(int dir, std::span<const std::string_view> names, size_t next, bool skip_empty,
               std::span<uint8_t> buffer, const StopToken* stop, WholeFileSink& sink);
  // Closes the descriptors whose close waits in the ring unsubmitted.
  void CloseUnsubmitted();
  // Closes the descriptors opened for this thread whose answers wait in the ring untaken.
  void CloseUntakenOpens();
  // Takes one call's result for the file of `slot`.
  void Advance(Slot& slot, int result, int dir, bool skip_empty, const StopToken* stop,
               WholeFileSink& sink);

  io_uring ring_{};
  bool ready_ = false;  // false once taken apart: the thread then makes plain calls
  std::vector<Slot> slots_;
  std::vector<SetAside> set_aside_;
  size_t pending_ = 0;  // calls handed to the ring whose result has not been taken
};

// Once per process: a ring can be set up here, and it knows every call a file needs. A kernel
// without them, or one that refuses rings (a container's seccomp, a sysctl), gets plain calls.
bool ProbeRing() {
  io_uring ring;
  if (::io_uring_queue_init(4, &ring, 0) != 0) return false;
  io_uring_probe* probe = ::io_uring_get_probe_ring(&ring);
  const bool usable = probe && ::io_uring_opcode_supported(probe, IORING_OP_OPENAT) &&
                      ::io_uring_opcode_supported(probe, IORING_OP_READ) &&
                      ::io_uring_opcode_supported(probe, IORING_OP_CLOSE);
  if (probe) ::io_uring_free_probe(probe);
  ::io_uring_queue_exit(&ring);
  return usable;
}

// The thread checker sees none of what the kernel does through a ring: the descriptors it opens
// and closes, the ring's memory. Threads that merely come to reuse the same descriptor numbers or
// addresses would look like races to it, so a build with the checker reads with plain calls.
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadChecker = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadChecker = true;
#else
constexpr bool kThreadChecker = false;
#endif
#else
constexpr bool kThreadChecker = false;
#endif

bool RingUsable() {
  static const bool usable = !kThreadChecker && ProbeRing();
  return usable;
}

WholeReadRing* WholeReadRing::ForThisThread() {
  thread_local std::unique_ptr<WholeReadRing> ring;
  thread_local bool tried = false;
  if (!tried) {
    tried = true;
    std::unique_ptr<WholeReadRing> made(new WholeReadRing());
    // Results are only ever collected by the thread that submits, which lets the kernel run
    // their completions then, not by interrupting it; older kernels take the ring without that.
    io_uring_params params{};
    params.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
    int result = ::io_uring_queue_init_params(kEntries, &made->ring_, &params);
    if (result == -EINVAL) result = ::io_uring_queue_init(kEntries, &made->ring_, 0);
    if (result == 0) {
      made->ready_ = true;
      made->slots_.resize(kInFlight);
      ring = std::move(made);
    }
  }
  return ring && ring->ready_ ? ring.get() : nullptr;
}

// Hands the ring what waits in it and waits for one answer, or fails as FailRingWait asked.
int SubmitAndWait(io_uring& ring) {
  if (g_failing_wait.load(std::memory_order_relaxed) >= 0 && g_failing_wait.fetch_sub(1) == 0) {
    if (g_failing_submitted.load()) ::io_uring_submit(&ring);
    return -g_failing_error.load();
  }
  return ::io_uring_submit_and_wait(&ring, 1);
}

io_uring_sqe* WholeReadRing::NextEntry() {
  io_uring_sqe* sqe = ::io_uring_get_sqe(&ring_);
  while (!sqe) {
    ::io_uring_submit(&ring_);
    sqe = ::io_uring_get_sqe(&ring_);
  }
  ++pending_;
  return sqe;
}

void WholeReadRing::Open(Slot& slot, uint32_t at, int dir) {
  slot.step = Step::Opening;
  slot.fd = -1;
  slot.reads = 0;
  slot.got = 0;
  io_uring_sqe* sqe = NextEntry();
  ::io_uring_prep_openat(sqe, dir, slot.name.c_str(), kOpenFlags, 0);
  ::io_uring_sqe_set_data64(sqe, at);
}

void WholeReadRing::ReadNext(Slot& slot, uint32_t at) {
  slot.step = Step::Reading;
  NoteSecondBlock(slot.fd, slot.reads);
  io_uring_sqe* sqe = NextEntry();
  ::io_uring_prep_read(sqe, slot.fd, slot.part, static_cast<unsigned>(slot.part_size),
                       static_cast<uint64_t>(slot.got));
  ::io_uring_sqe_set_data64(sqe, at);
}

void WholeReadRing::Close(Slot& slot) {
  if (slot.fd >= 0) {
    io_uring_sqe* sqe = NextEntry();
    ::io_uring_prep_close(sqe, slot.fd);
    ::io_uring_sqe_set_data64(sqe, kCloseTag);
  }
  slot.fd = -1;
  slot.step = Step::Free;
}

void WholeReadRing::Advance(Slot& slot, int result, int dir, bool skip_empty, const StopToken* stop,
                            WholeFileSink& sink) {
  const uint32_t at = static_cast<uint32_t>(&slot - slots_.data());
  if (slot.step == Step::Opening) {
    if (result < 0) {
      EndUnopened(dir, slot.name.c_str(), -result, slot.index, skip_empty, sink);
      slot.step = Step::Free;
      return;
    }
    slot.fd = result;
    if (!BeginOpened(slot.fd, slot.index, skip_empty, slot.st, sink)) return Close(slot);
    if (slot.st.st_size > kMostRingReads * static_cast<int64_t>(slot.part_size)) {
      set_aside_.push_back({slot.index, slot.fd, slot.st});
      slot.fd = -1;
      slot.step = Step::Free;
      return;
    }
  } else {
    if (result == -EAGAIN || result == -EINTR) {
      // A kernel that would not wait for this block in the ring: the thread waits for it.
      ssize_t n;
      do {
        n = ::pread(slot.fd, slot.part, slot.part_size, static_cast<off_t>(slot.got));
      } while (n < 0 && errno == EINTR);
      result = n < 0 ? -errno : static_cast<int>(n);
    }
    if (result < 0) {
      EndCut(slot.st, slot.index, sink);
      return Close(slot);
    }
    if (result > 0) {
      sink.Block(slot.index, slot.part, static_cast<size_t>(result));
      slot.got += result;
    }
    if (result == 0) {
      EndRead(slot.fd, slot.st, slot.got, slot.index, sink);
      return Close(slot);
    }
  }
  if (slot.got >= slot.st.st_size) {
    EndRead(slot.fd, slot.st, slot.got, slot.index, sink);
    return Close(slot);
  }
  if (stop && stop->Requested()) {
    EndStopped(slot.st, slot.index, sink);
    return Close(slot);
  }
  ReadNext(slot, at);
}

void WholeReadRing::ReadFiles(int dir, std::span<const std::string_view> names, bool skip_empty,
                              std::span<uint8_t> buffer, const StopToken* stop,
                              WholeFileSink& sink) {
  size_t in_flight = std::min(kInFlight, names.size());
  in_flight = std::max<size_t>(1, std::min(in_flight, buffer.size() / kLeastPart));
  const size_t part_size = buffer.size() / in_flight;
  for (size_t s = 0; s < in_flight; ++s) {
    slots_[s].part = buffer.data() + s * part_size;
    slots_[s].part_size = part_size;
  }
  size_t next = 0;
  size_t free_slot = 0;  // where the search for a free one starts
  for (;;) {
    // Every free slot takes the next file, unless a stop came (files not begun are not reported)
    // or a large file waits for the buffer.
    while (next < names.size() && set_aside_.empty() && !(stop && stop->Requested())) {
      while (free_slot < in_flight && slots_[free_slot].step != Step::Free) ++free_slot;
      if (free_slot == in_flight) break;
      Slot& slot = slots_[free_slot];
      slot.index = next;
      slot.name.assign(names[next]);
      Open(slot, static_cast<uint32_t>(free_slot), dir);
      ++next;
    }
    // Once no file is in flight, no part of the buffer is in use (closes may still wait in the
    // ring: they go with the next files' opens rather than cost a round trip of their own).
    if (!set_aside_.empty() &&
        std::all_of(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(in_flight),
                    [](const Slot& slot) { return slot.step == Step::Free; })) {
      ReadSetAside(buffer, stop, sink);
      continue;
    }
    if (pending_ == 0) break;
    const int submitted = SubmitAndWait(ring_);
    if (submitted < 0 && submitted != -EINTR && submitted != -EAGAIN && submitted != -EBUSY) {
      return Abandon(dir, names, next, skip_empty, buffer, stop, sink);
    }
    io_uring_cqe* cqe;
    unsigned head;
    unsigned seen = 0;
    io_uring_for_each_cqe(&ring_, head, cqe) {
      ++seen;
      --pending_;
      const uint64_t tag = ::io_uring_cqe_get_data64(cqe);
      if (tag == kCloseTag) continue;
      Advance(slots_[tag], cqe->res, dir, skip_empty, stop, sink);
      if (slots_[tag].step == Step::Free) free_slot = std::min<size_t>(free_slot, tag);
    }
    ::io_uring_cq_advance(&ring_, seen);
  }
  // The closes are all taken too (pending_ is 0), so no descriptor outlives the call.
}

void WholeReadRing::ReadSetAside(std::span<uint8_t> buffer, const StopToken* stop,
                                 WholeFileSink& sink) {
  for (const SetAside& file : set_aside_) {
    // Each was begun, so each is told of: after a stop, as Stopped before its first block.
    ReadOpened(file.fd, file.st, file.index, buffer, stop, sink);
    ::close(file.fd);
  }
  set_aside_.clear();
}

// No answer can be counted on from a broken ring, so no file may wait for one: each file in
// flight goes on with plain calls from where it was (the blocks it told are not told again), an
// open whose answer never came is made again. Every file begun is still told of once, and no file
// is taken for vanished or unchanged because its ring failed.
void WholeReadRing::Abandon(int dir, std::span<const std::string_view> names, size_t next,
                            bool skip_empty, std::span<uint8_t> buffer, const StopToken* stop,
                            WholeFileSink& sink) {
  CloseUnsubmitted();
  // Waits until the kernel does nothing more for this ring: a read it finished later would land
  // in the buffer the plain calls use. A kernel before 6.0 cannot be waited for so; closing the
  // ring cancels what it has not begun.
  io_uring_sync_cancel_reg cancel{};
  cancel.flags = IORING_ASYNC_CANCEL_ANY;
  cancel.timeout.tv_sec = -1;
  cancel.timeout.tv_nsec = -1;
  ::io_uring_register_sync_cancel(&ring_, &cancel);
  CloseUntakenOpens();
  ::io_uring_queue_exit(&ring_);
  ready_ = false;
  pending_ = 0;
  for (Slot& slot : slots_) {
    if (slot.step == Step::Opening) {
      ReadOneAt(dir, slot.name.c_str(), slot.index, skip_empty, buffer, stop, sink);
    } else if (slot.step == Step::Reading) {
      ReadOpened(slot.fd, slot.st, slot.index, buffer, stop, sink, slot.got);
      ::close(slot.fd);
    }
    slot.step = Step::Free;
    slot.fd = -1;
  }
  ReadSetAside(buffer, stop, sink);
  // A stop begins no further file, as it would have in the ring.
  ReadPlain(dir, names, next, skip_empty, buffer, stop, sink);
}

void WholeReadRing::CloseUnsubmitted() {
  // The kernel takes entries from its head on; those after it it never saw. liburing lays each
  // entry at its position unless the ring has an array to say where.
  io_uring_sq& sq = ring_.sq;
  for (unsigned at = io_uring_smp_load_acquire(sq.khead); at != sq.sqe_tail; ++at) {
    const unsigned i = sq.array ? sq.array[at & sq.ring_mask] : at & sq.ring_mask;
    const io_uring_sqe& sqe = sq.sqes[i];
    if (sqe.opcode == IORING_OP_CLOSE && sqe.user_data == kCloseTag) ::close(sqe.fd);
  }
}

void WholeReadRing::CloseUntakenOpens() {
  // Where the ring still answers, its last answers are fetched (and nothing is submitted);
  // where it does not, an open it finished leaves a descriptor no answer will ever name.
  ::io_uring_get_events(&ring_);
  io_uring_cqe* cqe;
  unsigned head;
  io_uring_for_each_cqe(&ring_, head, cqe) {
    const uint64_t tag = ::io_uring_cqe_get_data64(cqe);
    if (tag != kCloseTag && slots_[tag].step == Step::Opening && cqe->res >= 0) ::close(cqe->res);
  }
}

#endif  // BW_HAVE_LIBURING

}  // namespace

void UsePlainWholeReads(bool plain) {
  g_plain.store(plain, std::memory_order_relaxed);
}

void FailRingWait(int after, int error, bool submitted) {
  g_failing_error.store(error);
  g_failing_submitted.store(submitted);
  g_failing_wait.store(after);
}

bool RingWaitFailurePending() {
  return g_failing_wait.load() >= 0;
}

bool RingWholeReadsAvailable() {
#ifdef BW_HAVE_LIBURING
  return RingUsable();
#else
  return false;
#endif
}

void ReadFilesAt(int dir, std::span<const std::string_view> names, bool skip_empty,
                 std::span<uint8_t> buffer, const StopToken* stop, WholeFileSink& sink) {
#ifdef BW_HAVE_LIBURING
  // A lone file gains nothing from a ring.
  if (names.size() > 1 && !g_plain.load(std::memory_order_relaxed) && RingUsable()) {
    if (WholeReadRing* ring = WholeReadRing::ForThisThread()) {
      return ring->ReadFiles(dir, names, skip_empty, buffer, stop, sink);
    }
  }
#endif
  ReadPlain(dir, names, 0, skip_empty, buffer, stop, sink);
}

}  // namespace bw
