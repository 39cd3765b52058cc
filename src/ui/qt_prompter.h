// The windows' Prompter: message boxes owned by the main window. Safe to call from a worker
// thread: the worker then waits until the box on the window thread has been answered.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/prompter.h"

namespace bw {

class QtPrompter : public QObject, public Prompter {
  Q_OBJECT

 public:
  // Create it on the window thread; `owner` (may be null) parents the boxes.
  explicit QtPrompter(QWidget* owner = nullptr);
  void SetOwner(QWidget* owner) { owner_ = owner; }

  MessageAnswer Show(const std::string& prompt, const std::string& title, MessageButtons buttons,
                     MessageIcon icon) override;

 private:
  MessageAnswer ShowHere(const std::string& prompt, const std::string& title,
                         MessageButtons buttons, MessageIcon icon);

  QPointer<QWidget> owner_;
};

}  // namespace bw
