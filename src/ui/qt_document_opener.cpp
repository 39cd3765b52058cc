/*
 * Opens a path or web address through QDesktopServices on the thread the object lives on. From any
 * other thread, the call blocks until the open is done, so the result is returned either way.
 */
#include "ui/qt_document_opener.h"

#include <QDesktopServices>
#include <QThread>
#include <QUrl>

#include "ui/qt_path.h"

namespace bw {

namespace {

QUrl UrlOf(const std::string& path) {
  QString text = PathToQt(path);
  // Only http and https text is treated as a web address; anything else is taken as a local file
  // path.
  if (text.startsWith("http://") || text.startsWith("https://")) return QUrl(text);
  return QUrl::fromLocalFile(text);
}

}  // namespace

bool QtDocumentOpener::OpenDocument(const std::string& path) {
  bool opened = false;
  auto open = [&] { opened = QDesktopServices::openUrl(UrlOf(path)); };
  // A blocking queued call made from the object's own thread would wait on itself, so that case
  // calls the lambda directly.
  if (QThread::currentThread() == thread()) {
    open();
  } else {
    // The lambda captures `opened` by reference, which works only because this call waits for it
    // to finish.
    QMetaObject::invokeMethod(this, open, Qt::BlockingQueuedConnection);
  }
  return opened;
}

}  // namespace bw
