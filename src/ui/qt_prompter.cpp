/*
 * Shows a prompt as a modal message box and maps the button pressed back to a MessageAnswer. Show
 * runs the box at once when called on the thread the prompter lives on. From any other thread it
 * hands ShowHere to that thread with a blocking queued call, so the caller waits for the answer.
 * ShowHere builds the box under the owner widget, sets its icon and buttons from the two enums,
 * and translates the result.
 */
#include "ui/qt_prompter.h"

#include <QMessageBox>
#include <QThread>

namespace bw {

QtPrompter::QtPrompter(QWidget* owner) : owner_(owner) {}

MessageAnswer QtPrompter::Show(const std::string& prompt, const std::string& title,
                               MessageButtons buttons, MessageIcon icon) {
  // A blocking queued call made from the object's own thread would deadlock, so that thread has to
  // take the direct path.
  if (QThread::currentThread() == thread()) return ShowHere(prompt, title, buttons, icon);
  // A box may only live on the window thread; the worker blocks here until it is answered.
  MessageAnswer answer = MessageAnswer::Cancel;
  // The lambda captures `answer` and the arguments by reference, which holds only because the
  // caller stays blocked until the lambda has returned.
  QMetaObject::invokeMethod(
      this, [&] { answer = ShowHere(prompt, title, buttons, icon); }, Qt::BlockingQueuedConnection);
  return answer;
}

MessageAnswer QtPrompter::ShowHere(const std::string& prompt, const std::string& title,
                                   MessageButtons buttons, MessageIcon icon) {
  // `owner_` is a QPointer, so an owner that has been deleted reads as null and the box then has
  // no parent.
  QMessageBox box(owner_);
  box.setWindowTitle(QString::fromStdString(title));
  box.setText(QString::fromStdString(prompt));
  switch (icon) {
    case MessageIcon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
    case MessageIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case MessageIcon::Exclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case MessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MessageIcon::None:
      break;
  }
  switch (buttons) {
    case MessageButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MessageButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MessageButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case MessageButtons::YesAllNoAllCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                             QMessageBox::NoToAll | QMessageBox::Cancel);
      // With the four Yes/No choices, Enter picks No rather than any of the Yes answers.
      box.setDefaultButton(QMessageBox::No);
      break;
  }
  // Any result not matched below, such as Cancel or closing the box, falls to the default branch.
  switch (box.exec()) {
    case QMessageBox::YesToAll:
      return MessageAnswer::YesToAll;
    case QMessageBox::NoToAll:
      return MessageAnswer::NoToAll;
    case QMessageBox::Yes:
      return MessageAnswer::Yes;
    case QMessageBox::No:
      return MessageAnswer::No;
    case QMessageBox::Ok:
      return MessageAnswer::Ok;
    default:
      // The close box of a Yes/No box counts as No; of any other box as Cancel (or Ok).
      if (buttons == MessageButtons::YesNo) return MessageAnswer::No;
      if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
      return MessageAnswer::Cancel;
  }
}

}  // namespace bw
