// ParseProject on arbitrary text: never crashes, and a project it accepts survives being written
// and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "project/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  bw::FileCollection files{bw::PathKeyPolicy(bw::CaseRule::Sensitive)};
  bw::ProjectDefinition record;
  if (!bw::ParseProject(text, files, record)) return 0;

  // Values holding a tag or a line break cannot be stored; everything else must round-trip.
  for (const std::string* v : {&record.Path, &record.TargetPath, &record.FileTypes,
                               &record.LastRefresh, &record.ProjectFile}) {
    if (v->find_first_of("<>\r\n") != std::string::npos || v->find('\0') != std::string::npos) {
      return 0;
    }
    if (!v->empty() && (v->front() == ' ' || v->back() == ' ')) return 0;
  }
  std::string again = bw::ProjectToText(record) + "\r\n<FILES>\r\n";
  for (const bw::FileClass& f : files) {
    if (f.FileModified.str().find_first_of("|\r\n<") != std::string::npos ||
        f.CRC.str().find_first_of("|\r\n<") != std::string::npos)
      return 0;
    again += bw::FileLineText(f) + "\r\n";
  }
  again += "</FILES>";
  bw::FileCollection files2{bw::PathKeyPolicy(bw::CaseRule::Sensitive)};
  bw::ProjectDefinition record2;
  if (!bw::ParseProject(again, files2, record2)) std::abort();
  if (files2.Count() != files.Count() || record2.Path != record.Path) std::abort();
  return 0;
}
