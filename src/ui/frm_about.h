// The About window: the product's name, build version, ownership and legal lines, and a link to
// the maker's web site.
#pragma once

#include <QDialog>
#include <string>

#include "platform/document_opener.h"

namespace bw {

class FrmAbout : public QDialog {
  Q_OBJECT

 public:
  // `opener` opens the maker's home page when the link is clicked.
  explicit FrmAbout(DocumentOpener& opener, QWidget* parent = nullptr);

  // "Build version 2.0.15": the version text, one space, then major.minor.revision.
  static std::string VersionLine(int major, int minor, int revision);

 private:
  DocumentOpener& opener_;
};

// Shows the About window modally over `parent`.
void ShowAbout(QWidget* parent, DocumentOpener& opener);

}  // namespace bw
