#include "ui/chtml_help.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <memory>
#include <utility>

#include "text/lang_text.h"
#include "ui/help_window.h"
#include "ui/qt_document_opener.h"
#include "ui/qt_prompter.h"

namespace bw {

namespace {

std::string TrimSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct HelpHost {
  Prompter* prompter = nullptr;
  DocumentOpener* opener = nullptr;
  std::string help_file;
};

HelpHost& Host() {
  static HelpHost host;
  return host;
}

std::unique_ptr<CHTMLHelp>& Instance() {
  static std::unique_ptr<CHTMLHelp> instance;
  return instance;
}

// Without a host (a window shown on its own) the help still answers, with message boxes and the
// desktop's opener that live as long as the application.
HelpHost FallbackHost() {
  static QPointer<QtPrompter> prompter;
  static QPointer<QtDocumentOpener> opener;
  if (!prompter) {
    prompter = new QtPrompter;
    prompter->setParent(qApp);
  }
  if (!opener) {
    opener = new QtDocumentOpener;
    opener->setParent(qApp);
  }
  return {prompter.data(), opener.data(), DefaultHelpFile()};
}

// The window the help was asked from: the active one, else the program's main window.
QWidget* MainWindowOnScreen() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) return widget;
  }
  return nullptr;
}

}  // namespace

std::string HelpTopicPage(int context) {
  switch (context) {
    case kHelpMainWindow:
      return "main.html";
    case kHelpOptions:
      return "options.html";
    case kHelpProject:
      return "project.html";
    case kHelpSynchronisation:
      return "sync.html";
    default:
      return kHelpContentsPage;
  }
}

std::vector<std::string> HelpFileCandidates(const std::string& program_folder) {
  const QDir folder(QString::fromStdString(program_folder));
  return {
      QDir::cleanPath(folder.filePath(QString("help/") + kHelpContentsPage)).toStdString(),
      QDir::cleanPath(folder.filePath(QString("../share/brindlewick/help/") + kHelpContentsPage))
          .toStdString(),
  };
}

std::string DefaultHelpFile() {
  const std::vector<std::string> candidates =
      HelpFileCandidates(QCoreApplication::applicationDirPath().toStdString());
  for (const std::string& candidate : candidates) {
    if (CHTMLHelp::FileExist(candidate)) return candidate;
  }
  return candidates.front();
}

CHTMLHelp::CHTMLHelp(std::string help_file, Prompter& prompter, DocumentOpener& opener)
    : help_file_(std::move(help_file)), prompter_(prompter), opener_(opener) {}

CHTMLHelp::~CHTMLHelp() {
  // After the application has gone there is no window left to close.
  if (QCoreApplication::instance()) CloseHelpWindow();
}

bool CHTMLHelp::FileExist(const std::string& path) {
  const std::string trimmed = TrimSpaces(path);
  if (trimmed.empty()) return false;
  QFile file(QString::fromStdString(trimmed));
  if (!file.open(QIODevice::ReadOnly)) return false;
  file.close();
  return true;
}

HelpWindow* CHTMLHelp::Window() const {
  return window_.data();
}

HelpWindow* CHTMLHelp::ShowContents(QWidget* owner) {
  return Display(owner, kHelpContentsPage, QString(), false);
}

HelpWindow* CHTMLHelp::ShowHelpContents(int context) {
  return Display(nullptr, QString::fromStdString(HelpTopicPage(context)), QString(), false);
}

HelpWindow* CHTMLHelp::ShowIndex(QWidget* owner) {
  // The index is the alphabetical list at the foot of the contents page.
  return Display(owner, kHelpContentsPage, "index", false);
}

HelpWindow* CHTMLHelp::ShowSearch(QWidget* owner) {
  // Searching starts from the page in view; a new window starts from the contents.
  return Display(owner, QString(), QString(), true);
}

void CHTMLHelp::CloseHelpWindow() {
  if (window_) window_->close();
  window_ = nullptr;
}

HelpWindow* CHTMLHelp::Display(QWidget* owner, const QString& page, const QString& fragment,
                               bool find_box) {
  if (!FileExist(help_file_)) {
    ShowMessage(prompter_, "Help File '" + help_file_ + "' not found.", {}, MessageButtons::Ok,
                MessageIcon::Information);
    return nullptr;
  }
  const QFileInfo contents(QString::fromStdString(TrimSpaces(help_file_)));
  const QString contents_path = contents.absoluteFilePath();
  QString target = page.isEmpty() ? QString() : contents.absoluteDir().filePath(page);
  // A topic page missing from an incomplete installation: the contents still help.
  if (!target.isEmpty() && !QFileInfo(target).isFile()) target = contents_path;

  QWidget* const holder = owner ? owner : QApplication::activeModalWidget();
  if (!window_) {
    window_ = new HelpWindow(contents_path, opener_);
    if (target.isEmpty()) target = contents_path;
    // Left to itself the window system may put it anywhere, even partly off the screen: it
    // opens over the window that asked, else over the main window.
    window_->PlaceOver(holder ? holder : MainWindowOnScreen());
  }
  window_->SetOwner(holder);
  if (!target.isEmpty()) window_->ShowPage(target, fragment);
  if (window_->isMinimized()) window_->showNormal();
  window_->show();
  window_->raise();
  window_->activateWindow();
  if (find_box) window_->FocusFindBox();
  return window_;
}

void SetHelpHost(Prompter& prompter, DocumentOpener& opener, std::string help_file) {
  Instance().reset();
  Host() = {&prompter, &opener, std::move(help_file)};
}

void ShowHelp(int context) {
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  std::unique_ptr<CHTMLHelp>& instance = Instance();
  if (!instance) {
    const HelpHost host = Host().prompter ? Host() : FallbackHost();
    instance = std::make_unique<CHTMLHelp>(host.help_file, *host.prompter, *host.opener);
    // The window must be gone before the application is: end the help when the program quits.
    static QPointer<QCoreApplication> hooked;
    if (hooked != QCoreApplication::instance()) {
      hooked = QCoreApplication::instance();
      QObject::connect(hooked, &QCoreApplication::aboutToQuit, hooked, [] { EndHelp(); });
    }
  }
  instance->ShowHelpContents(context);
}

CHTMLHelp* HelpInstance() {
  return Instance().get();
}

void EndHelp() {
  Instance().reset();
  Host() = {};
}

}  // namespace bw
