#include "support/faulty_file_system.h"

namespace bw::test {
namespace {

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

bool FaultyFileSystem::Fails(const std::string& path, std::string* why) const {
  if (failing_writes.count(path) == 0) return false;
  if (why) *why = "injected write failure";
  return true;
}

bool FaultyFileSystem::ListFolder(const std::string& folder, std::vector<FolderEntry>& entries,
                                  std::string& why) {
  if (unlistable_folders.count(folder)) {
    why = "Permission denied";
    return false;
  }
  if (!inner_.ListFolder(folder, entries, why)) return false;
  return true;
}

std::optional<FileStat> FaultyFileSystem::Stat(const std::string& path, std::string* why) {
  if (vanished.count(path)) {
    if (why) *why = "No such file or directory";
    return std::nullopt;
  }
  return inner_.Stat(path, why);
}

std::unique_ptr<FileReader> FaultyFileSystem::OpenRead(const std::string& path, std::string* why) {
  if (vanished.count(path) || unreadable.count(path)) {
    if (why) *why = vanished.count(path) ? "No such file or directory" : "Permission denied";
    return nullptr;
  }
  auto reader = inner_.OpenRead(path, why);
  if (reader && on_open) on_open(path);
  if (reader && failing_reads.count(path)) {
    return std::make_unique<FailingReader>(std::move(reader));
  }
  if (reader && during_read) {
    return std::make_unique<HookedReader>(std::move(reader), [this, path] { during_read(path); });
  }
  return reader;
}

bool FaultyFileSystem::WriteFileAtomic(const std::string& path, std::string_view bytes,
                                       std::string* why) {
  return !Fails(path, why) && inner_.WriteFileAtomic(path, bytes, why);
}

bool FaultyFileSystem::CreateFolder(const std::string& path, std::string* why) {
  return !Fails(path, why) && inner_.CreateFolder(path, why);
}

bool FaultyFileSystem::RemoveFile(const std::string& path, std::string* why) {
  return !Fails(path, why) && inner_.RemoveFile(path, why);
}

bool FaultyFileSystem::CopyFileAtomic(const std::string& from, const std::string& to,
                                      std::string* why) {
  if (vanished.count(from) || unreadable.count(from)) {
    if (why) *why = vanished.count(from) ? "No such file or directory" : "Permission denied";
    return false;
  }
  if (auto it = failing_copies.find(to); it != failing_copies.end()) {
    if (why) *why = it->second;
    return false;
  }
  return !Fails(to, why) && inner_.CopyFileAtomic(from, to, why);
}

bool FaultyFileSystem::FlushFileSystem(const std::string& path, std::string* why) {
  return inner_.FlushFileSystem(path, why);
}

std::optional<std::string> FaultyFileSystem::RealPath(const std::string& path, std::string* why) {
  if (vanished.count(path)) {
    if (why) *why = "No such file or directory";
    return std::nullopt;
  }
  return inner_.RealPath(path, why);
}

}  // namespace bw::test
