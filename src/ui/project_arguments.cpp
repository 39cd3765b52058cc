#include "ui/project_arguments.h"

#include <QDir>
#include <QUrl>

#include "ui/qt_path.h"

namespace bw {

std::vector<std::string> ProjectArguments(const QStringList& arguments,
                                          const QString& working_folder) {
  std::vector<std::string> paths;
  const QDir working(working_folder);
  for (const QString& argument : arguments) {
    QString path = argument;
    // The desktop entry asks for paths, but some launchers hand over addresses all the same.
    if (path.startsWith("file:", Qt::CaseInsensitive)) path = QUrl(path).toLocalFile();
    if (path.isEmpty()) continue;
    // The project is remembered by this path in the recent list, so it is kept free of "." and
    // ".." segments, as every other path the program stores.
    paths.push_back(PathFromQt(QDir::cleanPath(working.absoluteFilePath(path))));
  }
  return paths;
}

}  // namespace bw
