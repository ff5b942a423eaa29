// One clickable panel of the main window's status bar: a framed text that looks raised at
// rest and pressed (sunken) while its command runs.
#pragma once

#include <QLabel>

namespace pvx::ui {

class StatusPanel : public QLabel {
  Q_OBJECT

 public:
  StatusPanel(const QString& text, QWidget* parent);

  void SetPressed(bool pressed);
  bool IsPressed() const { return pressed_; }

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
  bool armed_ = false;  // the left button went down on the panel
};

}  // namespace pvx::ui
