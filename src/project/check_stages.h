// The stages of a check, each readable and testable alone: the walk lists, the fingerprinting
// reads, the comparison matches against the baseline, the grouping compares contents. Each stage
// polls the run's stop request and returns nothing usable once it is set; none changes the
// project. CheckSync (check_engine.h) runs them in order and hands the result over.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/problem.h"
#include "platform/progress_sink.h"
#include "platform/stop_token.h"
#include "project/check_engine.h"
#include "project/dublicate_class.h"
#include "project/file_collection.h"
#include "project/project_definition.h"
#include "project/text_arena.h"

namespace bw {

// The found paths, in the walk's order, without an allocation each.
class PathList {
 public:
  void Add(std::string_view path) { paths_.push_back(arena_.Add(path)); }
  size_t size() const { return paths_.size(); }
  std::string_view operator[](size_t i) const { return paths_[i]; }

 private:
  TextArena arena_;
  std::deque<std::string_view> paths_;  // grows in blocks, never copies what it holds
};

// Stage 1: every regular, non-hidden file under the project's folder.
struct WalkOutcome {
  PathList paths;
  bool completed = false;
  std::optional<Problem> problem;  // the folder that could not be read ("TXT_FOLDER_NOT_READ")
};
WalkOutcome WalkProjectFolder(FileSystem& fs, const ProjectDefinition& record,
                              const StopToken& stop, ProgressSink& progress);

// The indexes of the paths whose type the project watches, in the walk's order.
std::vector<uint32_t> MatchFileTypes(const PathList& paths, const ProjectDefinition& record);

// How reading one file ended.
enum class ReadOutcome : uint8_t { Ok, Vanished, SkippedEmpty, Unreadable, Unstable, Stopped };

// Kept for every matched file until the comparison, so it stays small: the CRC as a number and
// the reason of a failure as an outcome.
struct Fingerprint {
  int64_t size = 0;
  int64_t mtime_ns = 0;
  uint32_t crc = 0;
  ReadOutcome outcome = ReadOutcome::Vanished;
  bool has_crc = false;  // false: empty or unreadable, whose CRC text is "0"
  std::string CrcText() const;
};

// Stage 2: the fingerprint of each matched path, indexed like `matched`, on `threads` workers
// (0: one per core). nullopt when stopped.
std::optional<std::vector<Fingerprint>> FingerprintFiles(
    FileSystem& fs, const PathList& paths, const std::vector<uint32_t>& matched, bool include_null,
    unsigned threads, const StopToken& stop, ProgressSink& progress, int64_t& bytes_read);

// Stage 3: a working list made anew from the baseline, each found file matched against it in
// the walk's order, and the files that share a CRC text (candidates for duplicates).
struct Comparison {
  FileCollection working;
  DublicateClass crc_groups;
  std::vector<CheckError> errors;
};
std::optional<Comparison> CompareWithBaseline(const FileCollection& baseline, const PathList& paths,
                                              const std::vector<uint32_t>& matched,
                                              const std::vector<Fingerprint>& prints,
                                              bool check_double, const StopToken& stop);

// Stage 4: within each CRC group, only files of equal size and equal bytes form a group.
struct DuplicateOutcome {
  DublicateClass groups;
  int64_t files = 0;  // files that belong to a group
};
std::optional<DuplicateOutcome> GroupDuplicates(FileSystem& fs, const DublicateClass& crc_groups,
                                                const FileCollection& working,
                                                const StopToken& stop, ProgressSink& progress);

}  // namespace bw
