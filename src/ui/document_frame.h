// The frame of one project's document in the main window's tabbed area.
#pragma once

#include <QMdiSubWindow>

namespace bw {

// A document frame keeps Tab to itself (Qt's own frames do, as if they were windows); this one
// lets Tab go on through the main window, so the keyboard reaches the toolbars from the list.
class DocumentFrame : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit DocumentFrame(QWidget* parent = nullptr);

 protected:
  bool focusNextPrevChild(bool next) override;
};

}  // namespace bw
