// The program's own picture (two overlapping folders and a tick), for the notification area and
// the window captions.
#pragma once

#include <QIcon>

namespace bw {

// The installed brindlewick.svg where the host can render SVG; otherwise the same picture drawn
// here, so the icon never depends on an optional image plugin.
QIcon ProgramIcon();

}  // namespace bw
