#include "ui/status_panel.h"

#include <QMouseEvent>

namespace pvx::ui {

StatusPanel::StatusPanel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAlignment(Qt::AlignCenter);
  setLineWidth(1);
  SetPressed(false);
}

void StatusPanel::SetPressed(bool pressed) {
  pressed_ = pressed;
  setFrameStyle(QFrame::Panel | (pressed ? QFrame::Sunken : QFrame::Raised));
  // Shown at once: the command that pressed the panel may run without returning to the loop.
  if (isVisible()) repaint();
}

void StatusPanel::mousePressEvent(QMouseEvent* event) {
  armed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void StatusPanel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = armed_ && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
  armed_ = false;
  event->accept();
  if (click) emit clicked();
}

}  // namespace pvx::ui
