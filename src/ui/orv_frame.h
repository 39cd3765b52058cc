// The program's own group box: a grey rounded border with a blue caption set into its top edge.
// Dialogs place their controls inside its client area.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace bw {

class OrvFrame : public QWidget {
  Q_OBJECT

 public:
  explicit OrvFrame(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // Kept for the callers that set it; the caption is always drawn in the frame's own blue.
  QColor ForeColor() const { return fore_color_; }
  void SetForeColor(const QColor& color);
  QColor BackColor() const { return back_color_; }
  void SetBackColor(const QColor& color);

  // The usable inner area, in pixels.
  int ClientLeft() const { return 10; }
  int ClientTop() const { return CaptionHeight() + 5; }
  int ClientWidth() const { return width() - 20; }
  int ClientHeight() const { return height() - ClientTop() - 10; }
  QRect ClientRect() const {
    return QRect(ClientLeft(), ClientTop(), ClientWidth(), ClientHeight());
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int CaptionHeight() const;

  QString caption_ = QStringLiteral("orvFrame");
  QColor fore_color_;
  QColor back_color_;
};

}  // namespace bw
