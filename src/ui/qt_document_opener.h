// Opens reports and web pages with the desktop's URL opener, from any thread.
#pragma once

#include <QObject>

#include "platform/document_opener.h"

namespace bw {

class QtDocumentOpener : public QObject, public DocumentOpener {
  Q_OBJECT

 public:
  // Create it on the window thread.
  QtDocumentOpener() = default;
  bool OpenDocument(const std::string& path) override;
};

}  // namespace bw
