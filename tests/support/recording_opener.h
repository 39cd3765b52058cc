// Test fake: records every document or address it is asked to open, and opens nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/document_opener.h"

namespace bw::test {

class RecordingOpener : public DocumentOpener {
 public:
  std::vector<std::string> opened;
  bool succeeds = true;  // what OpenDocument answers
  bool OpenDocument(const std::string& path) override {
    opened.push_back(path);
    return succeeds;
  }
};

}  // namespace bw::test
