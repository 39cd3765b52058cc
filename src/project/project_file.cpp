#include "project/project_file.h"

#include <algorithm>
#include <charconv>

#include "platform/path_style.h"
#include "platform/path_text.h"
#include "platform/time_text.h"
#include "project/exclude_patterns.h"
#include "storage/cls_api.h"
#include "storage/xml_settings.h"

namespace bw {
namespace {

constexpr std::string_view kCrLf = "\r\n";

void AppendElement(std::string& out, std::string_view tag, std::string_view value) {
  out += '<';
  out += tag;
  out += '>';
  out += value;
  out += "</";
  out += tag;
  out += '>';
  out += kCrLf;
}

const char* Flag(bool b) {
  return b ? "1" : "0";
}

// "1"/"0" and the words true/false in any letter case; anything else is not a boolean.
bool ParseBool(std::string_view text, bool& out) {
  if (text == "1") return out = true, true;
  if (text == "0") return out = false, true;
  std::string upper = ToUpper(text);
  if (upper == "TRUE") return out = true, true;
  if (upper == "FALSE") return out = false, true;
  return false;
}

// A FILES size: decimal digits, with an optional "+" before them. A single "-" before the digits
// is read too: versions that kept sizes in 32 bits wrote a file over 2 GB as a negative number,
// and a project they wrote must still open (the file's size then differs, so the first check
// reports it changed and accepting stores the true size). Nothing else was ever written here.
bool ParseSize(std::string_view text, int64_t& out) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (negative && value > -int64_t{INT32_MIN}) return false;  // no 32-bit size went below that
  out = negative ? -value : value;
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool NeedsEncoding(std::string_view name) {
  return (!name.empty() && name.front() == '%') ||
         name.find_first_of("|\r\n<") != std::string_view::npos;
}

std::string EncodeName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "%";
  for (char c : name) {
    if (c == '%' || c == '|' || c == '\r' || c == '\n' || c == '<') {
      out += '%';
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The inverse of EncodeName; false for a malformed escape.
bool DecodeName(std::string_view field, std::string& out) {
  out.clear();
  for (size_t i = 1; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return false;
    int hi = HexValue(field[i + 1]);
    int lo = HexValue(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// The EXCLUDE value: the patterns separated by ";", each with "%", ";", the characters of a tag
// and control characters written as "%" and two hex digits, so any pattern reads back exactly.
std::string ExcludeText(const std::vector<std::string>& patterns) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const std::string& pattern : patterns) {
    if (!out.empty()) out += ';';
    for (char c : pattern) {
      if (c == '%' || c == ';' || c == '<' || c == '>' || static_cast<unsigned char>(c) < 0x20) {
        out += '%';
        out += kHex[static_cast<unsigned char>(c) >> 4];
        out += kHex[static_cast<unsigned char>(c) & 15];
      } else {
        out += c;
      }
    }
  }
  return out;
}

// The inverse of ExcludeText; false, with the reason in `why`, for a malformed escape or a pattern
// the matcher refuses (only a hand edit can write one).
bool ParseExclude(std::string_view text, std::vector<std::string>& patterns, std::string& why) {
  patterns.clear();
  for (size_t start = 0;;) {
    const size_t end = text.find(';', start);
    const std::string_view field = text.substr(start, end - start);
    std::string pattern;
    // DecodeName skips the leading "%" that marks an encoded name; a pattern has no such mark.
    if (!DecodeName("%" + std::string(field), pattern)) {
      why = "its exclude patterns (EXCLUDE) cannot be read";
      return false;
    }
    if (auto problem = ExcludePatternProblem(pattern)) {
      why = "its exclude pattern \"" + pattern + "\" cannot be used: " + *problem;
      return false;
    }
    patterns.push_back(std::move(pattern));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

// The C_RETRY value: one entry per pending action, separated by ";", each "D" (delete) or "C"
// (copy), "|", the name always encoded (so ";" cannot end it early), "|" size "|" CRC.
std::string PendingText(const std::vector<PendingSyncAction>& pending) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const PendingSyncAction& p : pending) {
    if (!out.empty()) out += ';';
    out += p.deletion ? "D|%" : "C|%";
    for (char c : p.file) {
      if (c == '%' || c == '|' || c == ';' || c == '<' || c == '>' || c == '\r' || c == '\n') {
        out += '%';
        out += kHex[static_cast<unsigned char>(c) >> 4];
        out += kHex[static_cast<unsigned char>(c) & 15];
      } else {
        out += c;
      }
    }
    out += '|' + std::to_string(p.size) + '|' + p.crc;
  }
  return out;
}

bool ParsePending(std::string_view text, std::vector<PendingSyncAction>& out) {
  out.clear();
  while (!text.empty()) {
    const size_t end = text.find(';');
    std::string_view entry = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::string_view fields[4];
    for (size_t i = 0; i < 4; ++i) {
      const size_t bar = i < 3 ? entry.find('|') : std::string_view::npos;
      if (i < 3 && bar == std::string_view::npos) return false;
      fields[i] = entry.substr(0, bar);
      if (i < 3) entry.remove_prefix(bar + 1);
    }
    PendingSyncAction action;
    if (fields[0] != "C" && fields[0] != "D") return false;
    action.deletion = fields[0] == "D";
    if (fields[1].empty() || fields[1].front() != '%' || !DecodeName(fields[1], action.file) ||
        action.file.empty() || !ParseSize(fields[2], action.size)) {
      return false;
    }
    action.crc.assign(fields[3]);
    out.push_back(std::move(action));
  }
  return true;
}

constexpr std::string_view kQuickTag = "q=";

// "q=" mtime_ns ":" device ":" inode, the extra field a quick re-check reads; false for any other
// text, or for several fields after the CRC none of which is that one.
bool ParseQuickField(std::string_view rest, QuickStamp& out) {
  while (!rest.empty()) {
    const size_t bar = rest.find('|');
    std::string_view field = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    if (!field.starts_with(kQuickTag)) continue;
    field.remove_prefix(kQuickTag.size());
    const char* p = field.data();
    const char* end = field.data() + field.size();
    QuickStamp q;
    auto r = std::from_chars(p, end, q.mtime_ns);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != ':') return false;
    r = std::from_chars(r.ptr + 1, end, q.device);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != ':') return false;
    r = std::from_chars(r.ptr + 1, end, q.inode);
    if (r.ec != std::errc() || r.ptr != end) return false;
    out = q;
    return true;
  }
  return false;
}

// One piece of the FILES block (CRs removed, blanks trimmed) into the collection.
bool ParseFileLine(std::string_view piece, FileCollection& files) {
  std::string_view fields[4];
  size_t count = 0;
  size_t start = 0;
  while (count < 4) {
    size_t bar = piece.find('|', start);
    fields[count++] = piece.substr(start, bar == std::string_view::npos ? bar : bar - start);
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  if (count < 4) return false;
  // Whatever follows the CRC's "|" is left to ParseQuickField; only the four fields count here.
  const size_t after_crc = static_cast<size_t>(fields[3].data() - piece.data()) + fields[3].size();
  const std::string_view rest =
      after_crc < piece.size() ? piece.substr(after_crc + 1) : std::string_view();
  int64_t size = 0;
  if (!ParseSize(fields[1], size)) return false;
  // Only an encoded name needs a text of its own; the others go into the collection as they are.
  std::string decoded;
  std::string_view name = fields[0];
  if (!name.empty() && name.front() == '%') {
    if (!DecodeName(fields[0], decoded)) return false;
    name = decoded;
  }
  FileClass* file = files.Add(name, size, CrcStamp(fields[3]), ModifiedStamp(fields[2]), true);
  if (!file) return false;
  // What follows the CRC is extra data older versions never read; data that cannot be read only
  // costs the quick re-check its shortcut for this file.
  QuickStamp quick;
  file->HasQuick = ParseQuickField(rest, quick);
  if (file->HasQuick) file->SetQuick(quick);
  return true;
}

// One FILES line from its four fields, and the quick re-check's field after them when given.
std::string LineText(const std::string& name, int64_t size, const std::string& modified,
                     const std::string& crc, const QuickStamp* quick = nullptr) {
  std::string line = NeedsEncoding(name) ? EncodeName(name) : name;
  line += '|';
  line += std::to_string(size);
  line += '|';
  line += modified;
  line += '|';
  line += crc;
  if (quick) {
    line += '|';
    line += kQuickTag;
    line += std::to_string(quick->mtime_ns);
    line += ':';
    line += std::to_string(quick->device);
    line += ':';
    line += std::to_string(quick->inode);
  }
  return line;
}

}  // namespace

std::string ProjectToText(const ProjectDefinition& r) {
  std::string out = "<PROJECT>\r\n";
  AppendElement(out, "EXPATH", r.TargetPath);
  AppendElement(out, "FILETYPE", r.FileTypes);
  AppendElement(out, "INCSUB", Flag(r.IncludeSubfolders));
  AppendElement(out, "LREFRESH", r.LastRefresh);
  AppendElement(out, "PATH", r.Path);
  AppendElement(out, "PRONAME", r.ProjectFile);
  AppendElement(out, "ABSOLUTEPATH", Flag(r.AbsolutePath));
  AppendElement(out, "ALLFILES", Flag(r.AllFiles));
  AppendElement(out, "RUNNOW", Flag(r.RunNow));
  // Written only when there are patterns, so a project without them keeps its old layout.
  if (!r.Exclude.empty()) AppendElement(out, "EXCLUDE", ExcludeText(r.Exclude));
  // Written only when set, so a project without it keeps its old layout.
  if (r.QuickCheck) AppendElement(out, "QUICK", Flag(r.QuickCheck));
  // Written only when on, so a project that does not watch keeps its old layout.
  if (r.Watch) AppendElement(out, "WATCH", Flag(r.Watch));
  out += "</PROJECT>\r\n\r\n<SYNC>\r\n";
  AppendElement(out, "C_DELETE", Flag(r.Rules.SyncDelete));
  AppendElement(out, "C_MOD", Flag(r.Rules.SyncModified));
  AppendElement(out, "C_NEW", Flag(r.Rules.SyncNew));
  AppendElement(out, "C_ALLNEW", Flag(r.Rules.SyncAllNew));
  AppendElement(out, "C_ONLYNEWER", Flag(r.Rules.SyncOnlyNewer));
  AppendElement(out, "C_WARNING", Flag(r.Rules.SyncWarning));
  AppendElement(out, "C_DELETION", DeletionModeWord(r.Rules.Deletion));
  // Written only while something waits, so a project without failures keeps its old layout.
  if (!r.PendingSync.empty()) AppendElement(out, "C_RETRY", PendingText(r.PendingSync));
  out += "</SYNC>\r\n";
  return out;
}

std::string FileLineText(const FileClass& file) {
  return LineText(file.FileName, file.FileSize, file.FileModified.str(), file.CRC,
                  file.HasQuick ? &file.Quick() : nullptr);
}

namespace {

constexpr std::string_view kFilesOpen = "<FILES>";
constexpr std::string_view kFilesClose = "</FILES>";
constexpr std::string_view kNotClosed =
    "its file list is not closed; the file may have been cut short";

// The PROJECT and SYNC groups of `doc` into `record`.
bool ParseSettings(const XML_Settings& doc, ProjectDefinition& record, std::string& why) {
  int counted = 0;

  // The PROJECT and SYNC tags are found in any letter case; their values keep theirs, since a
  // folder name is case-sensitive on most hosts.
  for (const auto& pair : XML_Settings::SplitBlock(doc.GetBlockAnyCase("PROJECT"))) {
    const std::string key = ToUpper(pair->Key);
    const std::string& value = pair->Value;
    bool* flag = nullptr;
    std::string* field = nullptr;
    if (key == "WATCH") {  // newer than the keys every project holds: not counted
      if (!ParseBool(value, record.Watch)) {
        why = key + " is not 1 or 0";
        return false;
      }
      continue;
    }
    if (key == "PATH")
      field = &record.Path;
    else if (key == "RUNNOW")
      flag = &record.RunNow;
    else if (key == "EXPATH")
      field = &record.TargetPath;
    else if (key == "FILETYPE")
      field = &record.FileTypes;
    else if (key == "INCSUB")
      flag = &record.IncludeSubfolders;
    else if (key == "LREFRESH")
      field = &record.LastRefresh;
    else if (key == "PRONAME")
      field = &record.ProjectFile;
    else if (key == "ABSOLUTEPATH")
      flag = &record.AbsolutePath;
    else if (key == "ALLFILES")
      flag = &record.AllFiles;
    else if (key == "EXCLUDE") {
      // Not counted: a file of fewer settings is cut short, whatever this one holds.
      if (!ParseExclude(value, record.Exclude, why)) return false;
      continue;
    } else if (key == "QUICK") {
      // Newer than the settings every version wrote, so it is not counted among them either.
      if (!ParseBool(value, record.QuickCheck)) {
        why = key + " is not 1 or 0";
        return false;
      }
      continue;
    } else
      continue;  // unknown keys are not counted
    if (field) *field = value;
    if (flag && !ParseBool(value, *flag)) {
      why = key + " is not 1 or 0";
      return false;
    }
    ++counted;
  }

  record.Rules.Deletion = DeletionMode::Trash;  // what a file written before the choice means
  for (const auto& pair : XML_Settings::SplitBlock(doc.GetBlockAnyCase("SYNC"))) {
    const std::string key = ToUpper(pair->Key);
    bool* flag = nullptr;
    if (key == "C_DELETE")
      flag = &record.Rules.SyncDelete;
    else if (key == "C_MOD")
      flag = &record.Rules.SyncModified;
    else if (key == "C_NEW")
      flag = &record.Rules.SyncNew;
    else if (key == "C_ALLNEW")
      flag = &record.Rules.SyncAllNew;
    else if (key == "C_ONLYNEWER")
      flag = &record.Rules.SyncOnlyNewer;
    else if (key == "C_WARNING")
      flag = &record.Rules.SyncWarning;
    if (key == "C_DELETION" && !ParseDeletionMode(pair->Value, record.Rules.Deletion)) {
      why = key + " is not trash, versions or permanent";
      return false;
    }
    if (key == "C_RETRY" && !ParsePending(pair->Value, record.PendingSync)) {
      why = "its list of synchronisation actions to retry (C_RETRY) cannot be read";
      return false;
    }
    if (flag && !ParseBool(pair->Value, *flag)) {
      why = key + " is not 1 or 0";
      return false;
    }
    ++counted;  // every SYNC pair counts, known or not
  }
  if (counted < 10) {
    why = "its PROJECT and SYNC groups hold too few settings";
    return false;
  }

  return true;
}

}  // namespace

ProjectTextReader::ProjectTextReader(FileCollection& files, ProjectDefinition& record)
    : files_(files), record_(record) {}

bool ProjectTextReader::Feed(std::string_view piece) {
  switch (stage_) {
    case Stage::Head:
      return FeedHead(piece);
    case Stage::Whole:
      head_.append(piece);
      return true;
    case Stage::Lines:
      return FeedLines(piece);
    case Stage::Closed:
    case Stage::Failed:
      return false;
  }
  return false;
}

bool ProjectTextReader::FeedHead(std::string_view piece) {
  const size_t searched =
      head_.size() < kFilesOpen.size() ? 0 : head_.size() - kFilesOpen.size() + 1;
  head_.append(piece);
  const size_t open = head_.find(kFilesOpen, searched);
  if (open == std::string::npos) return true;
  // The settings are read from the text ahead of the file list only when both groups are there
  // whole: the first of each is then the one a whole-text reading finds. Anything else (a group
  // after the list, or one that the list's tag cuts) is read as a whole text.
  XML_Settings doc;
  doc.SetContents(head_.substr(0, open));
  if (!doc.GroupText("PROJECT", true) || !doc.GroupText("SYNC", true)) {
    stage_ = Stage::Whole;
    return true;
  }
  if (!ParseSettings(doc, record_, why_)) {
    stage_ = Stage::Failed;
    return false;
  }
  std::string rest = head_.substr(open + kFilesOpen.size());
  std::string().swap(head_);
  stage_ = Stage::Lines;
  return FeedLines(rest);
}

bool ProjectTextReader::FeedLines(std::string_view piece) {
  const size_t searched = std::max(scanned_, list_.pos);
  lines_.append(piece);
  const size_t close = lines_.find(kFilesClose, searched);
  const bool closed = close != std::string::npos;
  // A line error is only told once the list is known to be closed: a list cut short is told as
  // such, whatever its lines hold.
  if (list_.why.empty()) TakeLines(lines_, closed ? close : lines_.size(), closed, files_, list_);
  if (closed) {
    std::string().swap(lines_);
    stage_ = Stage::Closed;
    return false;
  }
  // Only the unfinished line is kept, and after a line error only what could start the closing tag.
  const size_t keep_from = list_.why.empty() ? list_.pos
                           : lines_.size() < kFilesClose.size()
                               ? 0
                               : lines_.size() - kFilesClose.size() + 1;
  lines_.erase(0, keep_from);
  list_.pos -= std::min(list_.pos, keep_from);
  scanned_ = lines_.size() < kFilesClose.size() ? 0 : lines_.size() - kFilesClose.size() + 1;
  return true;
}

void ProjectTextReader::TakeLines(std::string_view text, size_t limit, bool closed,
                                  FileCollection& files, ListLines& list) {
  constexpr std::string_view kNotCrLf = "the lines of its file list do not end in CR LF";
  // Names holding CR or LF are written encoded, so any other CR or LF here means the file was
  // cut, joined or had its line ends converted; reading on would lose files.
  if (!list.lead_taken) {
    // The list starts with CR LF right after its tag.
    if (limit - list.pos < kCrLf.size()) {
      if (closed) list.why = kNotCrLf;
      return;
    }
    if (text.substr(list.pos, kCrLf.size()) != kCrLf) {
      list.why = kNotCrLf;
      return;
    }
    list.pos += kCrLf.size();
    list.lead_taken = true;
  }
  while (list.pos < limit) {
    const size_t end = text.find(kCrLf, list.pos);
    if (end == std::string_view::npos || end + kCrLf.size() > limit) {
      // An unfinished line waits for the rest of the text; at the closing tag it is a fault.
      if (closed) list.why = kNotCrLf;
      return;
    }
    const std::string_view line = text.substr(list.pos, end - list.pos);
    if (line.find_first_of("\r\n") != std::string_view::npos) {
      list.why = kNotCrLf;
      return;
    }
    if (!ParseFileLine(TrimBlanks(line), files)) {
      list.why = "line " + std::to_string(list.line) + " of its file list cannot be read";
      return;
    }
    list.pos = end + kCrLf.size();
    ++list.line;
  }
}

bool ProjectTextReader::ParseWholeText(std::string text, FileCollection& files,
                                       ProjectDefinition& record, std::string& why) {
  if (text.empty()) {
    why = "the file is empty";
    return false;
  }
  XML_Settings doc;
  doc.SetContents(std::move(text));
  if (!ParseSettings(doc, record, why)) return false;

  // Every version wrote the FILES group, empty or not, with upper-case tags. Without it, or
  // without its closing tag, the file was cut short or edited: read as it is, it would look like
  // a project with fewer files, and the next save would make that loss permanent.
  const std::optional<std::string_view> inner = doc.GroupText("FILES", false);
  if (!inner) {
    why =
        doc.HasOpeningTag("FILES", false) ? std::string(kNotClosed) : "it has no file list (FILES)";
    return false;
  }
  ListLines list;
  TakeLines(*inner, inner->size(), true, files, list);
  why = list.why;
  return why.empty();
}

bool ProjectTextReader::Finish(std::string* why_given) {
  std::string unused;
  std::string& why = why_given ? *why_given : unused;
  switch (stage_) {
    case Stage::Head:
    case Stage::Whole: {
      std::string text;
      text.swap(head_);
      return ParseWholeText(std::move(text), files_, record_, why);
    }
    case Stage::Lines:
      why = kNotClosed;
      return false;
    case Stage::Closed:
      why = list_.why;
      return why.empty();
    case Stage::Failed:
      why = why_;
      return false;
  }
  return false;
}

bool ParseProject(std::string text, FileCollection& files, ProjectDefinition& record,
                  std::string* why) {
  ProjectTextReader reader(files, record);
  reader.Feed(text);
  return reader.Finish(why);
}

namespace {

// Whether a file whose status could not be taken by its path is really missing: only the system's
// "does not exist" says so. Any other failure (no access to its folder, a name too long) says
// nothing, and the save keeps the record as it is.
bool Missing(FileSystem& fs, const std::string& path) {
  std::string folder = FolderPart(path);
  if (folder.empty()) folder = ".";
  FsError error;
  std::unique_ptr<FolderHandle> handle = fs.OpenFolderRoot(folder, &error);
  if (!handle) return error.missing;
  return !handle->Stat(FileNamePart(path), &error) && error.missing;
}

}  // namespace

bool CanOpenFile(const std::string& path, FileSystem& fs, std::string* why) {
  auto reader = fs.OpenRead(path, why);
  if (!reader) return false;
  auto st = reader->Stat();
  if (st && st->kind == EntryKind::File) return true;
  if (why) *why = "not a regular file";
  return false;
}

ProjectFileOutcome SaveFileList(ProjectDefinition& record, FileCollection& working,
                                ProjectFileHost& host, std::vector<AcceptedFile>& accepted,
                                const SaveOptions& options) {
  FileSystem& fs = options.fs;
  accepted.clear();
  const auto stop_requested = [&options] { return options.stop && options.stop->Requested(); };
  const ProjectFileOutcome stopped{ProjectFileStatus::Stopped, {}};
  if (stop_requested()) return stopped;
  std::string path = record.ProjectFile;
  if (options.save_as || path.empty()) {
    path = host.ChooseProjectFile(true);
    if (path.empty()) return {ProjectFileStatus::Cancelled, {}};
  }

  // The text and everything the write will make true are worked out first, and memory changes only
  // once the file is on disk: after a failed or stopped save the project is exactly as it was.
  std::string text;
  if (options.save_as) {
    ProjectDefinition saved_as = record;
    saved_as.ProjectFile = path;
    text = ProjectToText(saved_as);
  } else {
    text = ProjectToText(record);
  }
  text += kCrLf;
  text += "<FILES>";
  text += kCrLf;
  std::vector<AcceptedFile> decided;
  decided.reserve(working.Count());
  // Per listed record, in list order: whether it takes a time from the disk; those times in order.
  std::vector<bool> refreshed;
  refreshed.reserve(working.Count());
  std::vector<ModifiedStamp> times;
  // Per listed record: whether its quick re-check data was written (it still describes the file).
  std::vector<bool> quick_written;
  quick_written.reserve(working.Count());
  for (const FileClass& file : working) {
    quick_written.push_back(false);
    if (stop_requested()) return stopped;
    // What the check found missing is deleted, whatever the disk holds meanwhile: the baseline
    // loses it on acceptance, so the file must not list it either.
    if (file.Tag == FileStatus::Deleted) {
      refreshed.push_back(false);
      decided.push_back({file.FileName, false, FileStatus::Deleted});
      continue;
    }
    // One look at the disk serves both the refresh of unexamined records and the current time.
    std::optional<FileStat> st = fs.Stat(file.FileName);
    const bool on_disk = st && st->kind == EntryKind::File;
    // A record no check has examined (a list as loaded) is looked at again; only a file that
    // does not exist, or is no longer a regular file, leaves the list.
    const bool exists = file.IsDirty ? file.DoExist : st ? on_disk : !Missing(fs, file.FileName);
    refreshed.push_back(exists && on_disk);
    if (!exists) {
      decided.push_back({file.FileName, false, FileStatus::Deleted});
      continue;
    }
    if (on_disk) {
      std::string modified = ModifiedText(st->mtime_ns);
      // Only while the file is still the one its fingerprint was taken from: a file written or
      // replaced since the check is read by the next one.
      const bool quick = file.HasQuick && st->size == file.FileSize &&
                         st->mtime_ns == file.Quick().mtime_ns &&
                         st->device == file.Quick().device && st->inode == file.Quick().inode;
      quick_written.back() = quick;
      text += LineText(file.FileName, file.FileSize, modified, file.CRC,
                       quick ? &file.Quick() : nullptr);
      times.emplace_back(modified);
    } else {
      text += LineText(file.FileName, file.FileSize, file.FileModified.str(), file.CRC);
    }
    text += kCrLf;
    decided.push_back({file.FileName, true, file.Tag});
  }
  text += "</FILES>";

  if (stop_requested()) return stopped;
  std::string why;
  if (!clsApi(fs).apiSaveFile(path, text, &why)) {
    return {ProjectFileStatus::Failed, {kSaveFailedKey, path, "write", why}};
  }

  size_t at = 0;
  auto time = times.begin();
  for (FileClass& file : working) {
    const size_t i = at++;
    if (!decided[i].exists) continue;
    if (!file.IsDirty) file.DoExist = true;
    file.HasQuick = quick_written[i];
    if (refreshed[i]) file.FileModified = std::move(*time++);
    // A previous version drops out of the "deleted" size comparison once saved.
    if (file.OldFileIfAny()) {
      file.OldFile().FileSize = -1;
      file.OldFile().FileModified = "0";
    }
  }
  for (const AcceptedFile& file : decided) {
    if (!file.exists) working.Remove(file.name);
  }
  accepted = std::move(decided);
  record.Modified = false;
  record.ProjectFile = path;
  host.ProjectSaved(path);
  return {};
}

bool StorePendingSync(const std::string& path, const std::vector<PendingSyncAction>& pending,
                      FileSystem& fs, std::string* why) {
  std::string unused;
  std::string& reason = why ? *why : unused;
  auto text = ReadWholeFile(fs, path, &reason);
  if (!text) return false;
  // Tags are found in any letter case, as the reader finds them.
  const std::string upper = ToUpper(*text);
  const size_t sync = upper.find("<SYNC>");
  size_t close = sync == std::string::npos ? sync : upper.find("</SYNC>", sync);
  if (close == std::string::npos) {
    reason = "it has no closed SYNC group";
    return false;
  }
  std::string updated = *text;
  const size_t old = upper.find("<C_RETRY>", sync);
  if (old != std::string::npos && old < close) {
    size_t end = upper.find("</C_RETRY>", old);
    if (end == std::string::npos || end > close) {
      reason = "its C_RETRY value is not closed";
      return false;
    }
    end += std::string_view("</C_RETRY>").size();
    if (updated.compare(end, kCrLf.size(), kCrLf) == 0) end += kCrLf.size();
    updated.erase(old, end - old);
    close -= end - old;
  }
  if (!pending.empty()) {
    std::string element;
    AppendElement(element, "C_RETRY", PendingText(pending));
    updated.insert(close, element);
  }
  if (updated == *text) return true;
  return clsApi(fs).apiSaveFile(path, updated, &reason);
}

ProjectFileOutcome ReadProjectFile(std::string path, ProjectFileHost& host, FileSystem& fs,
                                   LoadedProject& out) {
  if (path.empty()) path = host.ChooseProjectFile(false);
  if (path.empty()) return {ProjectFileStatus::Cancelled, {}};
  std::string why;
  if (!CanOpenFile(path, fs, &why)) {
    return {ProjectFileStatus::Failed, {"TXT_FILE_NOT_EXIST", path, "read", why}};
  }
  LoadedProject loaded;
  loaded.files = FileCollection();
  // Read piece by piece: the text of a large project is never held whole beside its records.
  ProjectTextReader reader(loaded.files, loaded.record);
  const auto feed = [&reader](std::string_view piece) { return reader.Feed(piece); };
  if (!ReadFileInPieces(fs, path, feed, &why)) {
    return {ProjectFileStatus::Failed, {"TXT_NOT_VALID_FILE", path, "read", why}};
  }
  if (!reader.Finish(&why)) {
    return {ProjectFileStatus::Failed, {"TXT_NOT_VALID_FILE", path, "read", why}};
  }
  loaded.path = path;
  loaded.record.ProjectFile = path;
  out = std::move(loaded);
  return {};
}

}  // namespace bw
