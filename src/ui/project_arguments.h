// The project files the desktop program is started with (`brindlewick [PROJECT...]`, also what
// the file manager passes through the desktop entry).
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace bw {

// The paths to open, in the order given: a relative path is taken from `working_folder` (the
// folder the program was started in), a file:// address as the local file it names; empty
// arguments are skipped. Whether the files exist is left to opening them.
std::vector<std::string> ProjectArguments(const QStringList& arguments,
                                          const QString& working_folder);

}  // namespace bw
