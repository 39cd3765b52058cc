// The synchronisation plan: the actions in the order of the working file list, keyed by source
// path, with the two folders they were planned for. One value serves the preview, the command
// line's dry run and the executor, so what is shown is what is done.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/path_style.h"
#include "platform/position_iterator.h"
#include "project/file_table.h"
#include "sync/sync_class.h"
#include "sync/sync_texts.h"

namespace bw {

// One action of a plan as its list hands it out: reads like the owning pointer the list used to
// hold, but owns nothing (the plan keeps its actions in place until it is gone).
class SyncItemPtr {
 public:
  SyncItemPtr() = default;
  explicit SyncItemPtr(SyncClass* item) : item_(item) {}
  SyncClass* get() const { return item_; }
  SyncClass* operator->() const { return item_; }
  SyncClass& operator*() const { return *item_; }
  explicit operator bool() const { return item_ != nullptr; }
  // The name the action was added under: a plan's action keeps its name.
  std::string_view key() const { return item_ ? item_->FileName().view() : std::string_view(); }

 private:
  SyncClass* item_ = nullptr;
};

class SyncCollection {
 public:
  // A deque: a plan of a million actions grows without a second copy of its list.
  using Items = std::deque<SyncItemPtr>;

  // Keys compare under `policy`: the letter-case rule of the working list the plan is made from,
  // so two files that list keeps apart never collide here.
  explicit SyncCollection(PathKeyPolicy policy = PathKeyPolicy(),
                          PathStyle style = NativePathStyle());
  // A plan made from the working list `files`: it keeps a snapshot of the list (which costs a
  // pointer) for as long as its actions live, so they read their sources from its records
  // (AddRecord). Keys compare under the list's rule.
  explicit SyncCollection(const FileTable& files, PathStyle style = NativePathStyle());
  SyncCollection(SyncCollection&&) noexcept = default;
  SyncCollection& operator=(SyncCollection&&) noexcept = default;

  // Appends an action, keyed by the file name when it is not empty. Returns null (and changes
  // nothing) when that key is already present. The pointer stays valid until the plan is gone.
  SyncClass* Add(std::string_view file_name, SyncAction action);
  // The same for a caller that knows the key is not present yet (the files of one working list
  // are told apart under the plan's own rule), which spares the plan a table of its keys.
  SyncClass* AddNew(std::string_view file_name, SyncAction action);
  // AddNew, with `record`, a record of the list this plan keeps (Files()), as the action's source:
  // its name, which is also the key, and what the check saw of it.
  SyncClass* AddRecord(const FileClass& record, SyncAction action);
  // The snapshot of the working list the plan was made from (empty for a plan of no list).
  const FileTable& Files() const { return store_->files; }
  // 1-based position; null when out of range.
  SyncClass* Item(size_t position) const;
  SyncClass* Item(std::string_view key) const;
  // The action at a 0-based position below Count().
  SyncItemPtr At(size_t index) const {
    return listed_ ? items_[index] : SyncItemPtr(&store_->actions[index]);
  }
  // The actions in order, each handed out as a SyncItemPtr.
  using const_iterator = PositionIterator<SyncCollection, SyncItemPtr, &SyncCollection::At>;
  size_t Count() const { return listed_ ? items_.size() : store_ ? store_->actions.size() : 0; }
  // Removes every action `drop` is true for, keeping the order of the others.
  template <typename Pred>
  void RemoveIf(Pred drop) {
    Items kept;
    for (const SyncItemPtr item : *this) {
      if (!drop(*item)) kept.push_back(item);
    }
    items_ = std::move(kept);
    listed_ = true;
    keys_.reset();
  }
  // False when there was nothing to remove.
  bool Remove(size_t position);
  bool Remove(std::string_view key);

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, Count()}; }

  // The target folder of the run, as the executor was given it.
  void AddRemotePath(const std::string& path) { remote_path_ = path; }
  const std::string& RemotePath() const { return remote_path_; }
  // Every computed target folder passes through here: the one place where one could be rewritten.
  // It is returned unchanged.
  std::string ParsePath(const std::string& path) const { return path; }

  // Where the plan keeps the texts of its actions; an action's names may point here.
  SyncTexts& Texts() const { return store_->texts; }

  // Places `item` in the target folder `folder` (ending with a separator, or empty): its target
  // file is that folder, a separator and its file name, with any pair of separators made one.
  // The folder is kept once for all actions placed in it.
  void PlaceIn(SyncClass& item, std::string_view folder) const;
  // Gives `item` the target folder and file as they are; shared with the folder's other actions
  // when the file is where PlaceIn would put it.
  void SetTarget(SyncClass& item, std::string_view folder, std::string_view file) const;
  // Not empty: the action is reported with this reason and never carried out. A reason is kept
  // once for all actions that give it.
  void SetSkipReason(SyncClass& item, std::string_view reason) const;
  // Makes `item` the move of the deleted file `from` (last seen with the time `from_modified`)
  // whose target copy `from_target` is renamed to its target file (the action itself is set
  // apart, SetAction).
  void SetMove(SyncClass& item, std::string_view from, std::string_view from_target,
               const ModifiedStamp& from_modified = {}) const;
  // What the check saw of `item`'s source, kept by the plan for this action only (an action made
  // by AddRecord gets a record of its own, with the same name).
  void SetSource(SyncClass& item, int64_t size, const CrcStamp& crc,
                 const ModifiedStamp& modified) const;
  // Keeps the actions, their texts and the list they read from alive for as long as the holder
  // needs them (the outcomes of a run point at them), even after this plan is gone.
  std::shared_ptr<const void> KeepAlive() const { return store_; }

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
  // The actions in place (a removed one stays until the plan is gone) and their texts.
  struct Store {
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    FileTable files;  // the working list the actions' records belong to
    std::deque<SyncClass> actions;
    std::deque<FileClass> sources;  // of the actions not made from a record of `files`
    SyncTexts texts;
    // The target folders by their text, the one placed last, and places of one file each.
    std::deque<SyncPlace> places;
    std::unordered_map<std::string_view, const SyncPlace*> place_of;
    const SyncPlace* last_place = nullptr;
    // The extras of actions; one per reason for the actions that carry nothing else.
    std::deque<SyncExtra> extras;
    std::unordered_map<std::string_view, const SyncExtra*> reason_extra;
  };
  using KeyTable = std::unordered_map<std::string_view, SyncClass*, PathKeyHash, PathKeyEqual>;

  // An action from `record`, or else named by `laid` (a text laid out as the plan's are; null for
  // no name).
  SyncClass* Append(const char* laid, const FileClass* record, SyncAction action);
  const SyncPlace* PlaceFor(std::string_view folder) const;
  // The table of keys, made on the first look-up by key: a plan built from a working list never
  // needs one.
  KeyTable& Keys() const;
  void EraseAt(size_t index);

  PathKeyPolicy policy_;
  PathStyle style_;
  std::shared_ptr<Store> store_;
  // The actions in order once one was removed. Until then they are those of the store, in the
  // order they were added, and no list is kept (it would take a word per action).
  Items items_;
  bool listed_ = false;
  mutable std::unique_ptr<KeyTable> keys_;  // null until a look-up by key, and after a removal
  std::string remote_path_;
};

}  // namespace bw
