// The folder fields' browse button: the host's folder dialog, started at the field's folder.
// Dialogs take the chooser as a function so tests can answer without a real dialog.
#pragma once

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <string>

namespace bw {

// Shows a folder dialog owned by `owner`, starting at `start`, titled `title`. Returns the chosen
// folder's full path, "" when the user cancelled.
using FolderChooser =
    std::function<std::string(QWidget* owner, const std::string& start, const std::string& title)>;

// The host's folder dialog (QFileDialog in directory mode).
std::string BrowseForFolder(QWidget* owner, const std::string& start, const std::string& title);

// The folder picker every folder field uses: titled with "TXT_SelectFiles". `chooser` defaults
// to BrowseForFolder.
std::string PickFolder(QWidget* owner, const std::string& start, const FolderChooser& chooser = {});

// The browse button's action: asks starting at the field's text; a chosen folder replaces the
// text, a cancelled choice leaves it exactly as it was.
void BrowseInto(QLineEdit& field, QWidget* owner, const FolderChooser& chooser = {});

}  // namespace bw
