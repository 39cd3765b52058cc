// The summary popup window: a small always-on-top window that never takes the focus, showing the
// five counts of the last check, each beside the icon of its status. The motion is its
// notifier's (ClsNotifyer).
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace bw {

class ClsNotifyer;

class FrmNotifyer : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kParts = 5;  // unchanged, changed, new, deleted, in duplicate groups

  explicit FrmNotifyer(QWidget* parent = nullptr);
  ~FrmNotifyer() override;

  // The notifier that drives the window from now on; the window owns it, and a previous one is
  // dropped (its motion stops).
  void setNotifyer(ClsNotifyer* notifier);
  ClsNotifyer* Notifyer() const { return notifier_; }

  // The summary text: its parts, split at "|", become the label texts in order. Labels without a
  // part stay empty; parts beyond the fifth are not shown.
  void Results(const std::string& text);
  // Lays out icons and labels on the surface; returns the surface width in twips.
  int Repaint();

  // The drawing surface, at the top of the window; the slides show more or less of it.
  QWidget* Surface() const { return surface_; }
  QLabel* Icon(int index) const { return icons_.at(index); }
  QLabel* Label(int index) const { return labels_.at(index); }

  // What a click on the popup does (the main window comes back).
  void SetClickHandler(std::function<void()> on_click) { on_click_ = std::move(on_click); }
  void Clicked();

  // The display time: when it runs out the notifier slides the popup away.
  QTimer tmrAlert;

 private:
  class SurfaceWidget;

  void AlertTimeUp();

  QWidget* surface_ = nullptr;  // a SurfaceWidget
  std::array<QLabel*, kParts> icons_{};
  std::array<QLabel*, kParts> labels_{};
  std::vector<std::string> parts_;
  ClsNotifyer* notifier_ = nullptr;
  std::function<void()> on_click_;
};

}  // namespace bw
