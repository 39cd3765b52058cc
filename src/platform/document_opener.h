// Opens a document (a report, a help page) in the program the desktop associates with its type.
// The engine asks through this interface and never runs a shell command string; the GUI answers
// with the desktop's URL opener, tests with a recording fake.
#pragma once

#include <string>

namespace bw {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // True when the desktop accepted the request.
  virtual bool OpenDocument(const std::string& path) = 0;
};

// For programs without a desktop (the command line): opens nothing.
class NullDocumentOpener final : public DocumentOpener {
 public:
  bool OpenDocument(const std::string& /*path*/) override { return false; }
};

}  // namespace bw
