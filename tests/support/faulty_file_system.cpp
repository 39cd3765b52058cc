/*
 * Wraps a real file system for tests so that chosen full paths fail on demand. The fault sets and
 * hooks on FaultyFileSystem are checked under its Lock() before each call is passed to the inner
 * file system. Opened folders are wrapped in FaultyFolder, so operations by relative name are
 * checked against the same full paths. Opened readers may be wrapped to fail after the first read
 * or to run a hook during it. Hooks are called with the lock released, so a hook may take the lock
 * itself and change the faults.
 */
#include "support/faulty_file_system.h"

namespace bw::test {
namespace {

// Lets the first read through, capped at 16 bytes, and fails every later read with -1. For
// example, a 4096-byte request first yields at most 16 bytes, then -1.
class FailingReader : public FileReader {
 public:
  explicit FailingReader(std::unique_ptr<FileReader> inner) : inner_(std::move(inner)) {}
  int64_t Read(uint8_t* buffer, size_t size) override {
    if (reads_++ > 0) return -1;
    return inner_->Read(buffer, size < 16 ? size : 16);
  }
  std::optional<FileStat> Stat() override { return inner_->Stat(); }

 private:
  std::unique_ptr<FileReader> inner_;
  int reads_ = 0;
};

// Runs a hook once, after the first block was read.
class HookedReader : public FileReader {
 public:
  HookedReader(std::unique_ptr<FileReader> inner, std::function<void()> hook)
      : inner_(std::move(inner)), hook_(std::move(hook)) {}
  int64_t Read(uint8_t* buffer, size_t size) override {
    int64_t n = inner_->Read(buffer, size);
    // The hook is moved out and cleared before it runs, so a read made from inside the hook, or
    // any later read, does not run it again.
    if (hook_) {
      auto hook = std::move(hook_);
      hook_ = nullptr;
      hook();
    }
    return n;
  }
  std::optional<FileStat> Stat() override { return inner_->Stat(); }

 private:
  std::unique_ptr<FileReader> inner_;
  std::function<void()> hook_;
};

}  // namespace

// Only failing_writes is consulted, and the lock is dropped before the reason is written.
bool FaultyFileSystem::Fails(const std::string& path, std::string* why) {
  {
    auto lock = Lock();
    if (failing_writes.count(path) == 0) return false;
  }
  if (why) *why = "injected write failure";
  return true;
}

std::optional<FileStat> FaultyFileSystem::Stat(const std::string& path, std::string* why) {
  {
    auto lock = Lock();
    // A path in both sets reports the vanished message.
    if (vanished.count(path) || unreachable.count(path)) {
      if (why) *why = vanished.count(path) ? "No such file or directory" : "Permission denied";
      return std::nullopt;
    }
  }
  return inner_.Stat(path, why);
}

std::unique_ptr<FileReader> FaultyFileSystem::OpenRead(const std::string& path, std::string* why) {
  {
    auto lock = Lock();
    if (vanished.count(path) || unreadable.count(path)) {
      if (why) *why = vanished.count(path) ? "No such file or directory" : "Permission denied";
      return nullptr;
    }
  }
  return Wrap(inner_.OpenRead(path, why), path);
}

std::unique_ptr<FileReader> FaultyFileSystem::Wrap(std::unique_ptr<FileReader> reader,
                                                   const std::string& path) {
  // on_open is told only about readers that actually opened.
  if (reader && on_open) on_open(path);
  bool failing = false;
  {
    auto lock = Lock();
    failing = failing_reads.count(path) > 0;
  }
  // An injected read failure takes precedence, and the during_read hook is not applied to a
  // failing reader.
  if (reader && failing) {
    return std::make_unique<FailingReader>(std::move(reader));
  }
  if (reader && during_read) {
    // The lambda captures this, so the file system must outlive the reader.
    return std::make_unique<HookedReader>(std::move(reader), [this, path] { during_read(path); });
  }
  return reader;
}

// A folder handle in front of the real one, failing as its file system is told to by full path.
class FaultyFolder final : public FolderHandle {
 public:
  FaultyFolder(FaultyFileSystem& owner, std::unique_ptr<FolderHandle> inner)
      : owner_(owner), inner_(std::move(inner)) {}

  // Resolves a name without running the before_operation hook, unlike Before.
  std::string PathOf(std::string_view relative) const override { return inner_->PathOf(relative); }

  bool List(std::string_view relative, std::vector<FolderEntry>& entries, FsError* error) override {
    if (Unlistable(Before("list", relative), error)) return false;
    return inner_->List(relative, entries, error);
  }

  bool ListWithSizes(std::string_view relative, std::vector<FolderEntry>& entries,
                     FsError* error) override {
    if (Unlistable(Before("list", relative), error)) return false;
    return inner_->ListWithSizes(relative, entries, error);
  }

  std::optional<FileStat> Stat(std::string_view relative, FsError* error) override {
    const std::string path = Before("stat", relative);
    std::optional<std::string> alias;
    {
      auto lock = owner_.Lock();
      if (Lookup(path, error)) return std::nullopt;
      if (auto it = owner_.aliases.find(path); it != owner_.aliases.end()) alias = it->second;
    }
    auto st = inner_->Stat(relative, error);
    // When an alias is set and both paths stat, the reported device and inode are taken from the
    // aliased path, so the two read as the same file.
    if (st && alias) {
      if (auto real = owner_.inner_.Stat(*alias)) {
        st->device = real->device;
        st->inode = real->inode;
      }
    }
    return st;
  }

  std::unique_ptr<FileReader> OpenRead(std::string_view relative, FsError* error) override {
    const std::string path = Before("read", relative);
    {
      auto lock = owner_.Lock();
      if (Lookup(path, error)) return nullptr;
      if (owner_.unreadable.count(path)) {
        Fail(error, "Permission denied", false);
        return nullptr;
      }
    }
    // The reader is wrapped with the full path, so read faults and hooks apply as they do for
    // paths opened directly.
    return owner_.Wrap(inner_->OpenRead(relative, error), path);
  }

  std::unique_ptr<FolderHandle> OpenFolder(std::string_view relative, FsError* error) override {
    const std::string path = Before("open-folder", relative);
    {
      auto lock = owner_.Lock();
      if (Lookup(path, error)) return nullptr;
    }
    auto inner = inner_->OpenFolder(relative, error);
    if (!inner) return nullptr;
    // Child folders are wrapped too, so faults set below them still apply.
    return std::make_unique<FaultyFolder>(owner_, std::move(inner));
  }

  bool CreateFolder(std::string_view relative, FsError* error, bool owner_only) override {
    if (WriteFails(Before("create", relative), error)) return false;
    return inner_->CreateFolder(relative, error, owner_only);
  }

  bool CreateFileExclusive(std::string_view relative, std::string_view bytes,
                           FsError* error) override {
    if (WriteFails(Before("create-file", relative), error)) return false;
    return inner_->CreateFileExclusive(relative, bytes, error);
  }

  bool MoveTo(std::string_view relative, FolderHandle& to, std::string_view to_relative,
              FsError* error) override {
    const std::string path = Before("move", relative);
    // The destination must also be a FaultyFolder so its inner handle can be passed on; any other
    // handle fails the move.
    auto* destination = dynamic_cast<FaultyFolder*>(&to);
    if (!destination)
      return Fail(error, "the destination lies on another kind of file system", false);
    {
      auto lock = owner_.Lock();
      if (Lookup(path, error)) return false;
      // Checks run in order: a vanished or unreachable source, then a set move failure with its
      // own reason, then a write failure on either end.
      if (auto it = owner_.failing_moves.find(path); it != owner_.failing_moves.end()) {
        return Fail(error, it->second, false);
      }
      // Taking a file out of its folder writes that folder as a removal does.
      if (owner_.failing_writes.count(path) ||
          owner_.failing_writes.count(destination->PathOf(to_relative))) {
        return Fail(error, "injected write failure", false);
      }
    }
    return inner_->MoveTo(relative, *destination->inner_, to_relative, error);
  }

  bool RemoveFile(std::string_view relative, FsError* error) override {
    if (WriteFails(Before("remove", relative), error)) return false;
    return inner_->RemoveFile(relative, error);
  }

  bool CopyFileFrom(FolderHandle& from, std::string_view from_relative, std::string_view relative,
                    FsError* error, const ReplaceHook& before_replace,
                    const StopToken* stop) override {
    const std::string target = Before("copy", relative);
    auto* source = dynamic_cast<FaultyFolder*>(&from);
    if (!source) return Fail(error, "the source lies on another kind of file system", false);
    const std::string source_path = source->PathOf(from_relative);
    {
      auto lock = owner_.Lock();
      // The calling thread is recorded before any check, so failed copies are counted too.
      owner_.copy_threads.insert(std::this_thread::get_id());
      if (Lookup(source_path, error)) return false;
      // The source path is checked for reading, and the target path for copy and write failures.
      if (owner_.unreadable.count(source_path)) return Fail(error, "Permission denied", false);
      if (auto it = owner_.failing_copies.find(target); it != owner_.failing_copies.end()) {
        return Fail(error, it->second, false);
      }
      if (owner_.failing_writes.count(target)) return Fail(error, "injected write failure", false);
    }
    return inner_->CopyFileFrom(*source->inner_, from_relative, relative, error, before_replace,
                                stop);
  }

  CheckedCopy CopyCheckedFrom(FolderHandle& from, std::string_view from_relative,
                              std::string_view relative, const CopyExpectation& expected,
                              FsError* error, const ReplaceHook& before_replace,
                              const StopToken* stop) override {
    auto* source = dynamic_cast<FaultyFolder*>(&from);
    // Returns NotTried when a hook is set or either path names a fault listed in Names, so only
    // such untouched copies reach the inner checked copy.
    if (!source || owner_.before_operation) return CheckedCopy::NotTried;
    {
      auto lock = owner_.Lock();
      if (Names(source->PathOf(from_relative)) || Names(PathOf(relative))) {
        return CheckedCopy::NotTried;
      }
      // Unlike the plain copy, this records the thread only when the copy is handed on.
      owner_.copy_threads.insert(std::this_thread::get_id());
    }
    return inner_->CopyCheckedFrom(*source->inner_, from_relative, relative, expected, error,
                                   before_replace, stop);
  }

  unsigned ConcurrentCopies() const override { return owner_.concurrent_copies; }

  bool Flush(FsError* error) override { return inner_->Flush(error); }

  bool CanCreateFiles(FsError* error) override {
    // Probes the folder's own path, so a write failure set on it is reported as a read-only file
    // system.
    if (owner_.Fails(Before("probe", ""), nullptr)) {
      return Fail(error, "Read-only file system", false);
    }
    return inner_->CanCreateFiles(error);
  }

 private:
  // Resolves the full path and runs before_operation with the operation name. Callers invoke it
  // before taking the lock.
  std::string Before(std::string_view operation, std::string_view relative) {
    std::string path = inner_->PathOf(relative);
    if (owner_.before_operation) owner_.before_operation(operation, path);
    return path;
  }

  // Always returns false, so callers can return its result directly; missing marks a not-found
  // error.
  static bool Fail(FsError* error, std::string reason, bool missing) {
    if (error) *error = FsError{std::move(reason), missing};
    return false;
  }

  // True (with the error set) when `path` is made vanished or unreachable. Under the lock.
  bool Lookup(const std::string& path, FsError* error) const {
    // Vanished is checked first, so a path in both sets reports not found.
    if (owner_.vanished.count(path)) {
      Fail(error, "No such file or directory", true);
      return true;
    }
    if (owner_.unreachable.count(path)) {
      Fail(error, "Permission denied", false);
      return true;
    }
    return false;
  }

  // True (with the error set) when `path` is made unlistable, vanished or unreachable.
  bool Unlistable(const std::string& path, FsError* error) {
    auto lock = owner_.Lock();
    if (owner_.unlistable_folders.count(path)) {
      Fail(error, "Permission denied", false);
      return true;
    }
    return Lookup(path, error);
  }

  // True (with the error set) when writes to `path` are made to fail.
  bool WriteFails(const std::string& path, FsError* error) {
    if (!owner_.Fails(path, nullptr)) return false;
    Fail(error, "injected write failure", false);
    return true;
  }

  // Whether any fault is set for `path`. Under the lock.
  bool Names(const std::string& path) const {
    // Leaves out unlistable_folders and aliases.
    const FaultyFileSystem& o = owner_;
    return o.vanished.count(path) || o.unreachable.count(path) || o.unreadable.count(path) ||
           o.failing_reads.count(path) || o.failing_writes.count(path) ||
           o.failing_copies.count(path) || o.failing_moves.count(path);
  }

  FaultyFileSystem& owner_;
  std::unique_ptr<FolderHandle> inner_;
};

std::unique_ptr<FolderHandle> FaultyFileSystem::OpenFolderRoot(const std::string& path,
                                                               FsError* error) {
  {
    auto lock = Lock();
    // Only vanished and unreachable are checked when opening a root.
    if (vanished.count(path)) {
      if (error) *error = FsError{"No such file or directory", true};
      return nullptr;
    }
    if (unreachable.count(path)) {
      if (error) *error = FsError{"Permission denied", false};
      return nullptr;
    }
  }
  auto inner = inner_.OpenFolderRoot(path, error);
  if (!inner) return nullptr;
  // Wrapping the root makes every handle reached from it a FaultyFolder.
  return std::make_unique<FaultyFolder>(*this, std::move(inner));
}

bool FaultyFileSystem::WriteFileAtomic(const std::string& path, std::string_view bytes,
                                       std::string* why) {
  // Short-circuits, so a failing path never reaches the inner file system.
  return !Fails(path, why) && inner_.WriteFileAtomic(path, bytes, why);
}

bool FaultyFileSystem::CreateFolder(const std::string& path, std::string* why) {
  return !Fails(path, why) && inner_.CreateFolder(path, why);
}

bool FaultyFileSystem::RemoveFile(const std::string& path, std::string* why) {
  return !Fails(path, why) && inner_.RemoveFile(path, why);
}

std::optional<std::string> FaultyFileSystem::RealPath(const std::string& path, std::string* why) {
  {
    auto lock = Lock();
    // Only vanished paths fail; the other faults do not affect RealPath.
    if (vanished.count(path)) {
      if (why) *why = "No such file or directory";
      return std::nullopt;
    }
  }
  return inner_.RealPath(path, why);
}

std::optional<uint64_t> FaultyFileSystem::MountId(const std::string& path, std::string* why) {
  {
    auto lock = Lock();
    const std::map<std::string, uint64_t>::value_type* best = nullptr;
    // Picks the longest mount path that equals the path or is followed in it by '/'. With mounts
    // /m and /m/x, the path /m/x/f gets the id of /m/x, while /mx matches neither.
    for (const auto& entry : mount_ids) {
      const std::string& mount = entry.first;
      const bool below = path.compare(0, mount.size(), mount) == 0 &&
                         (path.size() == mount.size() || path[mount.size()] == '/');
      if (below && (!best || mount.size() > best->first.size())) best = &entry;
    }
    if (best) return best->second;
  }
  // When no mount matches, the inner file system answers.
  return inner_.MountId(path, why);
}

}  // namespace bw::test
