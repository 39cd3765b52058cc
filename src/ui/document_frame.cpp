#include "ui/document_frame.h"

namespace bw {

DocumentFrame::DocumentFrame(QWidget* parent) : QMdiSubWindow(parent) {
  // The frame is no stop of its own: Tab goes straight to the document's controls.
  setFocusPolicy(Qt::ClickFocus);
}

bool DocumentFrame::focusNextPrevChild(bool next) {
  QWidget* top = window();
  QWidget* from = top->focusWidget();
  if (!from || from == top) return QMdiSubWindow::focusNextPrevChild(next);
  // The main window's chain in order, as Tab walks any window: the next widget that takes Tab.
  for (QWidget* candidate = next ? from->nextInFocusChain() : from->previousInFocusChain();
       candidate && candidate != from;
       candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain()) {
    if (candidate == this || candidate->focusProxy()) continue;
    if ((candidate->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
    if (!candidate->isVisibleTo(top) || !candidate->isEnabled()) continue;
    candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return QMdiSubWindow::focusNextPrevChild(next);
}

}  // namespace bw
