// The program's help: HTML pages in the help folder, shown in the help viewer. The windows ask
// for a topic by its context id through ShowHelp; one CHTMLHelp serves the whole run.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/document_opener.h"
#include "platform/prompter.h"

namespace bw {

class HelpWindow;

// The context ids the windows ask for.
inline constexpr int kHelpMainWindow = 1;
inline constexpr int kHelpOptions = 1000;
inline constexpr int kHelpProject = 2000;
inline constexpr int kHelpSynchronisation = 3000;

// The help file is the contents page of the help folder; the topic pages lie beside it.
inline constexpr char kHelpContentsPage[] = "index.html";

// The page of a context id ("options.html" for 1000); the contents page for an id without one.
std::string HelpTopicPage(int context);

// Where the help file is looked for, in order: the "help" folder beside the program, then the
// installed share folder (<prefix>/bin/../share/brindlewick/help).
std::vector<std::string> HelpFileCandidates(const std::string& program_folder);

// The first candidate for the running program that exists; when none does, the first one, so
// the "not found" message names the place a build would have put it.
std::string DefaultHelpFile();

class CHTMLHelp {
 public:
  // `help_file` is the contents page; `prompter` tells the user when it is missing; `opener`
  // takes the links that leave the help (web pages).
  CHTMLHelp(std::string help_file, Prompter& prompter, DocumentOpener& opener);
  ~CHTMLHelp();
  CHTMLHelp(const CHTMLHelp&) = delete;
  CHTMLHelp& operator=(const CHTMLHelp&) = delete;

  // Each shows the help window (opening it when needed, else reusing it) and returns it. When
  // the help file is missing the user is told and null comes back; the window stays as it was.
  // `owner` (may be null) keeps the window above it and usable while it runs modally.
  HelpWindow* ShowContents(QWidget* owner);
  HelpWindow* ShowHelpContents(int context);
  HelpWindow* ShowIndex(QWidget* owner);
  HelpWindow* ShowSearch(QWidget* owner);
  // Closes the help window if it is still open, and forgets it.
  void CloseHelpWindow();

  // False for a path that is empty after trimming its surrounding spaces; otherwise whether the
  // file can be opened for reading (a folder cannot).
  static bool FileExist(const std::string& path);

  // The window of the last successful call while it is still open; null otherwise.
  HelpWindow* Window() const;

 private:
  HelpWindow* Display(QWidget* owner, const QString& page, const QString& fragment, bool find_box);

  std::string help_file_;
  Prompter& prompter_;
  DocumentOpener& opener_;
  QPointer<HelpWindow> window_;
};

// The main window calls this when it loads: who tells the user about a missing help file, who
// opens web links, and where the help file is. Ends an instance made with the previous host.
void SetHelpHost(Prompter& prompter, DocumentOpener& opener,
                 std::string help_file = DefaultHelpFile());

// The entry for every window: the arrow pointer back, the run's CHTMLHelp made on first use,
// then the topic of `context`.
void ShowHelp(int context);

// The run's instance, or null before the first ShowHelp.
CHTMLHelp* HelpInstance();

// Ends the run's instance (closing its window) and forgets the host: the main window calls it
// before it goes, so nothing of the help outlives the windows.
void EndHelp();

}  // namespace bw
