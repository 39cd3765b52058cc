// How this host reads a folder's files whole (FolderHandle::ReadWholeFiles). Where the kernel
// offers an io_uring with the calls it needs, each thread keeps one and has several files in
// flight at once: a cold cache then waits for many files' blocks together instead of one file's
// after another. Elsewhere, when told to, and on a thread whose ring failed, one system call at
// a time. Both answer alike, file for file; the tests run the folder handle's cases both ways.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/file_system.h"

namespace bw {

// Forces one system call at a time (true), or goes back to the ring where the kernel offers one
// (false). Applies to the reads that start afterwards.
void UsePlainWholeReads(bool plain);

// For tests: after `after` more waits on a ring (by any thread) succeed, the next fails with
// `error` (an errno value) as a ring the kernel no longer serves does; -1 fails none. With
// `submitted` the calls waiting in the ring reach the kernel first, as when only the wait fails.
void FailRingWait(int after, int error, bool submitted);
// Whether the failure FailRingWait asked for is still to come.
bool RingWaitFailurePending();

// Whether this process can read through a ring: built with liburing, and a ring set up once with
// every call it needs worked.
bool RingWholeReadsAvailable();

// Reads the files `names` (plain names, no separator) of the open folder `dir` as
// FolderHandle::ReadWholeFiles describes: each opened relative to `dir` without following a link.
void ReadFilesAt(int dir, std::span<const std::string_view> names, bool skip_empty,
                 std::span<uint8_t> buffer, const StopToken* stop, WholeFileSink& sink);

}  // namespace bw
