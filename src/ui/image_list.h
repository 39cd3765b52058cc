// The pictures behind the image keys of tools, status panes and list rows: status dots drawn in
// the five status colours, and the desktop style's standard pictures for the tools.
#pragma once

#include <QIcon>
#include <QString>

#include "project/file_class.h"

namespace bw {

// "pGray", "pBlue", "pGreen", "pRed", "pMagenta", "pNew", "pOpen", ...; a null icon for an
// unknown key.
QIcon ImageIcon(const QString& key);

// The list icon of a record's status ("NOTHING", "CHANGED", "ADDED", "DEL"); null for None.
const QIcon& StatusIcon(FileStatus status);

}  // namespace bw
