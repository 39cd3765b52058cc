/*
 * Maps the fifteen setting fields and the recent-files list to and from a small tagged text
 * enciphered with a fixed key, and records what the last load found. Saving goes from the record
 * through SettingsToPlainText and EncipherSettingsText to the clsApi save. Loading goes through
 * the size-bounded ReadAtMost, DecipherSettingsText, the IsSettingsText layout check, one
 * GetSetting per key through ReadValue, and finally the MRULIST block into the recent list. A
 * failed step sends LoadSettings to UseDefaults with a state. A Damaged state then blocks
 * SaveSettings until SaveChosenSettings or ResetSettings writes regardless.
 */
#include "storage/app_settings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/path_text.h"
#include "platform/settings_location.h"
#include "storage/encrypt_class.h"
#include "storage/setting_value.h"
#include "storage/xml_settings.h"

namespace bw {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kSettingsGroup = "SETTINGS";
constexpr std::string_view kRecentGroup = "MRULIST";
constexpr std::string_view kRecentElement = "FILE";
// What a missing key reads as; every conversion below starts from it.
constexpr std::string_view kMissingValue = "-1";
// The recent list keeps this many entries (plus one) across a restart.
constexpr int32_t kRecentLimit = 5;

using R = AppSettingsRecord;

// The fifteen keys in the order they are written. FindSettingField and SettingFieldsInWriteOrder
// also use this table.
constexpr std::array<SettingField, 15> kWriteOrder = {{
    {"AUTOCHECK", &R::AUTOCHECK},
    {"CHECKDOUBLE", &R::CHECKDOUBLE},
    {"INCNULL", &R::INCNULL},
    {"INCROOT", &R::INCROOT},
    {"POPUPSUM", &R::POPUPSUM},
    {"SUMTIMEOUT", &R::SUMTIMEOUT},
    {"TIMEINTERVAL", &R::TIMEINTERVAL},
    {"RUNSYNC", &R::RUNSYNC},
    {"PROWIN", &R::PROWIN},
    {"LOGGING", &R::LOGGING},
    {"TRAY", &R::TRAY},
    {"EXCLUDE", &R::EXCLUDE},
    {"SHOWLOG", &R::SHOWLOG},
    {"LOGPATH", &R::LOGPATH},
    {"LOCALLOG", &R::LOCALLOG},
}};

// The reader has always gone through the keys in this order; each key is looked up on its own, so
// the order has no effect beyond matching the program the files come from.
constexpr std::array<SettingField, 15> kReadOrder = {{
    {"AUTOCHECK", &R::AUTOCHECK},
    {"CHECKDOUBLE", &R::CHECKDOUBLE},
    {"INCNULL", &R::INCNULL},
    {"INCROOT", &R::INCROOT},
    {"POPUPSUM", &R::POPUPSUM},
    {"SUMTIMEOUT", &R::SUMTIMEOUT},
    {"TIMEINTERVAL", &R::TIMEINTERVAL},
    {"RUNSYNC", &R::RUNSYNC},
    {"TRAY", &R::TRAY},
    {"EXCLUDE", &R::EXCLUDE},
    {"PROWIN", &R::PROWIN},
    {"LOGGING", &R::LOGGING},
    {"SHOWLOG", &R::SHOWLOG},
    {"LOGPATH", &R::LOGPATH},
    {"LOCALLOG", &R::LOCALLOG},
}};

// LOCALLOG alone is stored as a word; other writers have stored it as "1", which reads the same.
bool StoredAsWord(std::string_view key) {
  return key == "LOCALLOG";
}

// Flags are written as "1" or "0", LOCALLOG as "True" or "False", numbers in decimal, and strings
// as held. std::visit picks the operator by the member pointer's type.
std::string ValueText(const AppSettingsRecord& record, const SettingField& field) {
  struct Visitor {
    const AppSettingsRecord& record;
    std::string_view key;
    std::string operator()(bool R::*member) const {
      const bool on = record.*member;
      if (StoredAsWord(key)) return on ? "True" : "False";
      return on ? "1" : "0";
    }
    std::string operator()(int32_t R::*member) const { return std::to_string(record.*member); }
    std::string operator()(std::string R::*member) const { return record.*member; }
  };
  return std::visit(Visitor{record, field.key}, field.member);
}

// A value that is neither a number nor True/False, or a number beyond what its key may hold,
// reads like a missing key.
void ReadValue(AppSettingsRecord& record, const SettingField& field, const std::string& text) {
  struct Visitor {
    AppSettingsRecord& record;
    std::string_view key;
    const std::string& text;
    void operator()(bool R::*member) const {
      // A value SettingBoolean does not accept falls back to what "-1" reads as, the same as a
      // missing key.
      record.*member = SettingBoolean(text).value_or(*SettingBoolean(kMissingValue));
    }
    void operator()(int32_t R::*member) const {
      const std::optional<int32_t> value = SettingInt32(text);
      // TIMEINTERVAL "40000000" is above kMaxTimeInterval (35791394) and so reads as -1. The same
      // number is kept for any other key.
      record.*member =
          value && *value <= LargestSettingValue(key) ? *value : *SettingInt32(kMissingValue);
    }
    // Taken as it stands, so a missing LOGPATH becomes "-1".
    void operator()(std::string R::*member) const { record.*member = text; }
  };
  std::visit(Visitor{record, field.key, text}, field.member);
}

// A settings file's bytes, read only when there are at most `limit` of them (the size is taken
// from the open file first, and the read stops one byte past the limit should the file have grown
// meanwhile). nullopt, with the reason, when it cannot be opened or read or is not a regular file.
struct StoredText {
  std::string bytes;
  bool too_large = false;
};

std::optional<StoredText> ReadAtMost(FileSystem& fs, const std::string& path, int64_t limit,
                                     std::string& why) {
  // On failure, OpenRead puts its reason in `why`.
  const auto reader = fs.OpenRead(path, &why);
  if (!reader) return std::nullopt;
  // Taken from the open handle, so the size and kind checked belong to the file that is read.
  const auto st = reader->Stat();
  if (!st || st->kind != EntryKind::File) {
    why = "not a regular file";
    return std::nullopt;
  }
  StoredText stored;
  // Reported without reading a byte.
  if (st->size > limit) {
    stored.too_large = true;
    return stored;
  }
  std::string& text = stored.bytes;
  // One byte beyond the stated size, so a file that has grown fills the buffer and is noticed.
  text.resize(static_cast<size_t>(st->size) + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == text.size()) {
      // The buffer never grows past limit + 1 bytes, so filling it proves the file is over the
      // limit.
      if (filled > static_cast<size_t>(limit)) {
        stored.too_large = true;
        return stored;
      }
      // Grows by 4096 bytes at a time, capped at limit + 1.
      text.resize(std::min(filled + 4096, static_cast<size_t>(limit) + 1));
    }
    const int64_t got =
        reader->Read(reinterpret_cast<uint8_t*>(text.data()) + filled, text.size() - filled);
    if (got < 0) {
      why = "read failed";
      return std::nullopt;
    }
    // Zero bytes read means end of file.
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  // Drops the spare byte, and any unfilled space when the file shrank.
  text.resize(filled);
  return stored;
}

// Element("FILE", "a") gives "<FILE>a</FILE>". The reserve covers the five bracket characters with
// room to spare.
std::string Element(std::string_view tag, std::string_view value) {
  std::string line;
  line.reserve(2 * tag.size() + value.size() + 7);
  line.append("<").append(tag).append(">");
  line.append(value);
  line.append("</").append(tag).append(">");
  return line;
}

}  // namespace

AppSettingsRecord DefaultAppSettings(std::string_view settings_file_path) {
  AppSettingsRecord record;
  record.LOGPATH = FolderPart(settings_file_path);
  if (record.LOGPATH.empty()) {
    // A separator after ".", as in "./", so that LOGPATH still ends in a separator.
    record.LOGPATH = std::string(".") + Separator(NativePathStyle());
  }
  return record;
}

std::span<const SettingField> SettingFieldsInWriteOrder() {
  return kWriteOrder;
}

int32_t LargestSettingValue(std::string_view key) {
  return key == "TIMEINTERVAL" ? kMaxTimeInterval : INT32_MAX;
}

const SettingField* FindSettingField(std::string_view key) {
  // Keys are held in upper case, so "timeinterval" finds TIMEINTERVAL.
  const std::string upper = ToUpper(key);
  for (const SettingField& field : kWriteOrder) {
    if (field.key == upper) return &field;
  }
  return nullptr;
}

// settings_ is set from settings_file_path_, which is declared earlier and so already holds the
// moved path. `fs` is kept by pointer and has to outlive the store.
SettingsStore::SettingsStore(std::string settings_file_path, FileSystem& fs)
    : settings_file_path_(std::move(settings_file_path)),
      fs_(&fs),
      api_(fs),
      settings_(DefaultAppSettings(settings_file_path_)) {
  // Entries added before the first load must not be cut to one on the first save.
  recent_.Files(kRecentLimit);
}

std::string SettingsStore::SettingsToPlainText(const AppSettingsRecord& record) const {
  std::string text;
  // The result reads "<SETTINGS>", one "<KEY>value</KEY>" line per field, "</SETTINGS>", a blank
  // line, then "<MRULIST>", one "<FILE>" line per recent entry and "</MRULIST>", all joined by CR
  // LF, with no line end after the last tag.
  text.append("<").append(kSettingsGroup).append(">").append(kCrLf);
  for (const SettingField& field : kWriteOrder) {
    text.append(Element(field.key, ValueText(record, field))).append(kCrLf);
  }
  text.append("</").append(kSettingsGroup).append(">").append(kCrLf).append(kCrLf);
  text.append("<").append(kRecentGroup).append(">").append(kCrLf);
  // The entries come from the store's list, whatever the record passed in.
  for (const auto& entry : recent_.getFileList()) {
    text.append(Element(kRecentElement, entry->Value)).append(kCrLf);
  }
  text.append("</").append(kRecentGroup).append(">");
  return text;
}

std::string SettingsStore::SettingsToText(const AppSettingsRecord& record) const {
  return EncipherSettingsText(SettingsToPlainText(record));
}

std::string SettingsStore::EncipherSettingsText(std::string_view plain) {
  EncryptClass cipher;
  // A fresh cipher object per call; both directions use kSettingsKey.
  return cipher.EncodeString(plain, kSettingsKey);
}

std::string SettingsStore::DecipherSettingsText(std::string_view stored) {
  EncryptClass cipher;
  return cipher.DecodeString(stored, kSettingsKey);
}

bool SettingsStore::IsSettingsText(std::string_view plain) {
  XML_Settings document;
  document.SetContents(std::string(plain));
  const std::string recent(kRecentGroup);
  // A text cut off inside MRULIST has its group opened but not closed and is refused. A text
  // without any MRULIST tag is accepted.
  return document.GroupText(std::string(kSettingsGroup), true).has_value() &&
         (document.GroupText(recent, true) || !document.HasOpeningTag(recent, true));
}

bool SettingsStore::Write(const AppSettingsRecord& record) const {
  return api_.apiSaveFile(settings_file_path_, SettingsToText(record));
}

bool SettingsStore::SaveSettings(const AppSettingsRecord& record) const {
  // Nothing is written over a file the last load found Damaged.
  if (state_ == SettingsFileState::Damaged) return false;
  return Write(record);
}

bool SettingsStore::SaveChosenSettings(const AppSettingsRecord& record) {
  // The state moves to Read only after a successful write, so a failed write leaves a Damaged file
  // protected.
  if (!Write(record)) return false;
  state_ = SettingsFileState::Read;
  return true;
}

bool SettingsStore::ResetSettings() {
  // Writes the defaults together with the current recent list, which SettingsToPlainText takes
  // from recent_.
  return SaveChosenSettings(Defaults());
}

AppSettingsRecord SettingsStore::UseDefaults(SettingsFileState state) {
  state_ = state;
  settings_ = Defaults();
  recent_.Clear();
  // Clear may drop the limit, so it is set again as in the constructor.
  recent_.Files(kRecentLimit);
  return settings_;
}

AppSettingsRecord SettingsStore::LoadSettings() {
  // Cleared so that only an Unreadable load leaves a reason behind.
  file_problem_.clear();
  if (!fs_->Stat(settings_file_path_)) return UseDefaults(SettingsFileState::Missing);
  std::string why;
  const auto stored = ReadAtMost(*fs_, settings_file_path_, kMaxSettingsFileBytes, why);
  if (!stored) {
    file_problem_ = why;
    return UseDefaults(SettingsFileState::Unreadable);
  }
  // An oversized file counts as Damaged, not Unreadable, so SaveSettings will not replace it.
  if (stored->too_large) return UseDefaults(SettingsFileState::Damaged);
  return LoadSettingsFromText(stored->bytes);
}

AppSettingsRecord SettingsStore::LoadSettingsFromText(std::string_view stored) {
  return LoadSettingsFromPlainText(DecipherSettingsText(stored));
}

AppSettingsRecord SettingsStore::LoadSettingsFromPlainText(std::string_view plain) {
  // A failed layout check replaces settings_ with the defaults and sets Damaged.
  if (!IsSettingsText(plain)) return UseDefaults(SettingsFileState::Damaged);
  state_ = SettingsFileState::Read;
  XML_Settings document(api_);
  document.SetContents(std::string(plain));
  const std::string group(kSettingsGroup);
  const std::string missing(kMissingValue);
  for (const SettingField& field : kReadOrder) {
    // Each of the fifteen fields is assigned here, so no value from an earlier load survives. A
    // missing key arrives as "-1".
    ReadValue(settings_, field, document.GetSetting(group, std::string(field.key), missing));
  }
  recent_.Clear();
  recent_.Files(kRecentLimit);
  // Without an MRULIST block, the recent list stays empty.
  if (const auto files = document.ExtractBlock(std::string(kRecentGroup))) {
    for (const std::string& file : *files) recent_.AddFile(file);
  }
  return settings_;
}

bool SettingsStore::EnsureSettingsFile() {
  // Only opening is tested, and the reader is dropped at once; a damaged file that opens is kept.
  if (fs_->OpenRead(settings_file_path_)) return true;
  return ResetSettings();
}

SettingsStore& AppSettingsStore() {
  // A function-local static, built once on the first call and returned on every later one.
  static SettingsStore store(DefaultSettingsFilePath(RealFileSystem()), RealFileSystem());
  return store;
}

}  // namespace bw
