// The synchronisation plan: the actions in the order of the working file list, keyed by source
// path, with the two folders they were planned for. One value serves the preview, the command
// line's dry run and the executor, so what is shown is what is done.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/path_style.h"
#include "sync/sync_class.h"

namespace bw {

class SyncCollection {
 public:
  using Items = std::vector<std::unique_ptr<SyncClass>>;

  // Keys compare under `policy`: the letter-case rule of the working list the plan is made from,
  // so two files that list keeps apart never collide here.
  explicit SyncCollection(PathKeyPolicy policy = PathKeyPolicy(),
                          PathStyle style = NativePathStyle());
  SyncCollection(SyncCollection&&) noexcept = default;
  SyncCollection& operator=(SyncCollection&&) noexcept = default;

  // Appends an action, keyed by the file name when it is not empty. Returns null (and changes
  // nothing) when that key is already present. The pointer stays valid until the action is
  // removed.
  SyncClass* Add(const std::string& file_name, SyncAction action);
  // 1-based position; null when out of range.
  SyncClass* Item(size_t position) const;
  SyncClass* Item(std::string_view key) const;
  size_t Count() const { return items_.size(); }
  // Removes every action `drop` is true for, keeping the order of the others.
  template <typename Pred>
  void RemoveIf(Pred drop) {
    Items kept;
    kept.reserve(items_.size());
    by_key_.clear();
    for (auto& item : items_) {
      if (drop(*item)) continue;
      if (!item->FileName.empty()) by_key_.emplace(item->FileName, item.get());
      kept.push_back(std::move(item));
    }
    items_ = std::move(kept);
  }
  // False when there was nothing to remove.
  bool Remove(size_t position);
  bool Remove(std::string_view key);

  Items::const_iterator begin() const { return items_.begin(); }
  Items::const_iterator end() const { return items_.end(); }

  // The target folder of the run, as the executor was given it.
  void AddRemotePath(const std::string& path) { remote_path_ = path; }
  const std::string& RemotePath() const { return remote_path_; }
  // Every computed target folder passes through here: the one place where one could be rewritten.
  // It is returned unchanged.
  std::string ParsePath(const std::string& path) const { return path; }

  // The watched folder and the target folder the plan was made for, as the project gives them.
  std::string SourceRoot;
  std::string TargetRoot;
  // Why deletions were withheld from this plan (empty when none were).
  std::string DeletionsWithheld;
  // Set when the plan would delete most of the files the target holds from the project
  // (MassDeletePolicy::Ask): how many deletions, of how many files.
  size_t MassDeletions = 0;
  size_t TargetFiles = 0;

  PathStyle style() const { return style_; }

 private:
  void EraseAt(size_t index);

  PathStyle style_;
  Items items_;
  std::unordered_map<std::string, SyncClass*, PathKeyHash, PathKeyEqual> by_key_;
  std::string remote_path_;
};

}  // namespace bw
