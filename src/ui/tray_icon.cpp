#include "ui/tray_icon.h"

#include <QMenu>

#include "ui/program_icon.h"

namespace bw {

QtTrayIcon::QtTrayIcon(QObject* parent) : QObject(parent) {
  icon_.setIcon(ProgramIcon());
  connect(&icon_, &QSystemTrayIcon::activated, this, &QtTrayIcon::Activated);
}

bool QtTrayIcon::Available() const {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayIcon::Add(const std::string& tip) {
  icon_.setToolTip(QString::fromStdString(tip));
  icon_.show();
}

void QtTrayIcon::SetTip(const std::string& tip) {
  icon_.setToolTip(QString::fromStdString(tip));
}

void QtTrayIcon::Remove() {
  icon_.hide();
}

void QtTrayIcon::ShowBalloon(const std::string& text, const std::string& title) {
  ClearBalloon();
  icon_.showMessage(QString::fromStdString(title), QString::fromStdString(text),
                    QSystemTrayIcon::Information);
}

void QtTrayIcon::ClearBalloon() {
  // Qt has no call that withdraws a message: a new message replaces the old one, and hiding the
  // icon takes its message away. An empty message would show an empty notification on some
  // desktops, so nothing is sent here.
}

bool QtTrayIcon::Visible() const {
  return icon_.isVisible();
}

void QtTrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Trigger) LeftClicked();
}

void QtTrayIcon::ContextMenuChanged() {
  icon_.setContextMenu(ContextMenu());
}

}  // namespace bw
