/*
 * Maps the deletion modes to and from their words, and checks file-type lists. ProjectTable
 * creates a slot on first use of an id and prefers an attached record over one it owns. Projects
 * returns a single function-local table.
 */
#include "project/project_definition.h"

namespace bw {

const char* DeletionModeWord(DeletionMode mode) {
  switch (mode) {
    case DeletionMode::Versions:
      return "versions";
    case DeletionMode::Permanent:
      return "permanent";
    case DeletionMode::Trash:
      // Trash leaves the switch, so any value outside the enum also gives "trash".
      break;
  }
  return "trash";
}

bool ParseDeletionMode(std::string_view word, DeletionMode& mode) {
  for (DeletionMode m : {DeletionMode::Trash, DeletionMode::Versions, DeletionMode::Permanent}) {
    if (word == DeletionModeWord(m)) {
      mode = m;
      return true;
    }
  }
  return false;
}

bool ValidFileTypes(const std::string& file_types) {
  if (file_types.empty()) return false;
  if (file_types.find_first_of(".* \t\r\n\v\f") != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    size_t end = file_types.find(';', start);
    // "GIF;;JPG" fails at start 4, where end is also 4; "GIF;" fails because start reaches the
    // size.
    if (end == start || start == file_types.size()) return false;  // an empty entry
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

ProjectDefinition& ProjectTable::operator[](size_t window_id) {
  // Owned records live on the heap, so growing slots_ leaves earlier references to them valid.
  if (window_id >= slots_.size()) slots_.resize(window_id + 1);
  Slot& slot = slots_[window_id];
  if (slot.attached) return *slot.attached;
  if (!slot.own) slot.own = std::make_unique<ProjectDefinition>();
  return *slot.own;
}

void ProjectTable::Attach(size_t window_id, ProjectDefinition& record) {
  if (window_id >= slots_.size()) slots_.resize(window_id + 1);
  // Replacing the slot frees any record the table owned for this id.
  slots_[window_id] = Slot{&record, nullptr};
}

void ProjectTable::Detach(size_t window_id) {
  if (window_id < slots_.size()) slots_[window_id] = Slot{};
}

ProjectTable& Projects() {
  static ProjectTable table;
  return table;
}

}  // namespace bw
