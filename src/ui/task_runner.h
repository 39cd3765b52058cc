// Runs long work on a worker thread while the calling window thread waits in a local event loop:
// the windows keep painting and Cancel gets through, and the caller still sees the work ended
// when the call returns.
#pragma once

#include <functional>

namespace bw {

// Returns after `work` has run to its end on its own thread.
void RunOnWorker(const std::function<void()>& work);

// Waits `seconds` on a monotonic clock while the window thread handles its events.
void WaitProcessingEvents(double seconds);

}  // namespace bw
