#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/stop_token.h"

namespace bw {
namespace {

// One file through the generic calls: what every host can do, and what a test's decorator sees
// (and fails) one call at a time.
void ReadOneWhole(FolderHandle& folder, const std::string& relative, size_t index, bool skip_empty,
                  std::span<uint8_t> buffer, const StopToken* stop, WholeFileSink& sink) {
  FsError error;
  std::unique_ptr<FileReader> reader = folder.OpenRead(relative, &error);
  std::optional<FileStat> before;
  if (reader) {
    before = reader->Stat();
  } else {
    if (error.missing) return sink.Done(index, WholeRead::Missing, nullptr, error);
    // Its status may still say it is an empty file, which a caller skipping those leaves out.
    FsError stat_error;
    before = folder.Stat(relative, &stat_error);
    if (!before && stat_error.missing) return sink.Done(index, WholeRead::Missing, nullptr, error);
  }
  const FileStat* status = before ? &*before : nullptr;
  const bool file = before && before->kind == EntryKind::File;
  if (file && before->size == 0 && skip_empty) {
    return sink.Done(index, WholeRead::SkippedEmpty, status, error);
  }
  if (!reader) return sink.Done(index, WholeRead::NotOpened, status, error);
  if (!before) return sink.Done(index, WholeRead::NoStatus, status, error);
  if (!file) return sink.Done(index, WholeRead::NotAFile, status, error);
  const int64_t size = before->size;
  int64_t got = 0;
  while (got < size) {
    if (stop && stop->Requested()) return sink.Done(index, WholeRead::Stopped, status, error);
    const int64_t n = reader->Read(buffer.data(), buffer.size());
    if (n < 0) return sink.Done(index, WholeRead::Cut, status, error);
    if (n == 0) break;
    sink.Block(index, buffer.data(), static_cast<size_t>(n));
    got += n;
  }
  // A file written to while it was read would get the CRC of no version of it.
  const std::optional<FileStat> after = size > 0 ? reader->Stat() : before;
  const bool same = after && after->size == size && after->mtime_ns == before->mtime_ns;
  sink.Done(index, same && got == size ? WholeRead::Read : WholeRead::Changed, status, error);
}

}  // namespace

void FolderHandle::ReadWholeFiles(std::string_view folder, std::span<const std::string_view> names,
                                  bool skip_empty, std::span<uint8_t> buffer, const StopToken* stop,
                                  WholeFileSink& sink) {
  std::string relative(folder);
  if (!relative.empty()) relative += '/';
  const size_t stem = relative.size();
  for (size_t i = 0; i < names.size(); ++i) {
    if (stop && stop->Requested()) return;
    relative.resize(stem);
    relative += names[i];
    ReadOneWhole(*this, relative, i, skip_empty, buffer, stop, sink);
  }
}

}  // namespace bw
