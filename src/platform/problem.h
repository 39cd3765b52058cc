// What went wrong in an engine routine, as a value: the engine never talks to the user; the
// window or the command line shows the problem in its own way.
#pragma once

#include <string>

namespace bw {

struct Problem {
  std::string key;        // message key shown first ("TXT_FOLDER_NOT_EXIST"); may be empty
  std::string path;       // the file or folder it happened on; may be empty
  std::string operation;  // what was being done ("read", "write", "list"); may be empty
  std::string reason;     // the system's reason, or the engine's own words; may be empty
};

}  // namespace bw
