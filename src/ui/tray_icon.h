// The program's icon in the desktop's notification area: an interface the tray controller drives
// (tests give a fake), and its implementation over QSystemTrayIcon.
#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <string>

class QMenu;

namespace bw {

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;

  // Whether the desktop has a notification area at all.
  virtual bool Available() const = 0;
  virtual void Add(const std::string& tip) = 0;
  virtual void Remove() = 0;
  virtual void ShowBalloon(const std::string& text, const std::string& title) = 0;
  virtual void ClearBalloon() = 0;
  virtual bool Visible() const = 0;
  // The text shown over the icon, visible or not.
  virtual void SetTip(const std::string& /*tip*/) {}

  // Set by the owner: what a single left click on the icon does, and the menu a right click
  // opens (null for none). The icon keeps no other reference to its owner.
  void SetLeftClick(std::function<void()> on_left_click) { left_click_ = std::move(on_left_click); }
  void SetContextMenu(QMenu* menu) {
    menu_ = menu;
    ContextMenuChanged();
  }
  QMenu* ContextMenu() const { return menu_; }

 protected:
  void LeftClicked() const {
    if (left_click_) left_click_();
  }
  virtual void ContextMenuChanged() {}

 private:
  std::function<void()> left_click_;
  QMenu* menu_ = nullptr;
};

class QtTrayIcon : public QObject, public TrayIcon {
  Q_OBJECT

 public:
  explicit QtTrayIcon(QObject* parent = nullptr);

  bool Available() const override;
  void Add(const std::string& tip) override;
  void Remove() override;
  void ShowBalloon(const std::string& text, const std::string& title) override;
  void ClearBalloon() override;
  bool Visible() const override;
  void SetTip(const std::string& tip) override;

  // How the desktop reports a click on the icon: only a single left click acts; the context
  // menu is opened by the desktop itself, and a double click does nothing (its first click has
  // already restored the window and removed the icon).
  void Activated(QSystemTrayIcon::ActivationReason reason);

  QSystemTrayIcon& Icon() { return icon_; }

 protected:
  void ContextMenuChanged() override;

 private:
  QSystemTrayIcon icon_;
};

}  // namespace bw
