/*
 * Gives fixed dialogs a title bar without a close box, along with key and close handling that
 * leaves only their own buttons able to close them. Also provides two helpers: one places a named
 * button, the other centres a window on a screen.
 */
#include "ui/boxless_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace pvx::ui {

BoxlessDialog::BoxlessDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}

void BoxlessDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();  // Escape does not close this dialog
    return;
  }
  QDialog::keyPressEvent(event);
}

void BoxlessDialog::closeEvent(QCloseEvent* event) {
  // A spontaneous close comes from the window system, for example through the keyboard. While the
  // dialog is disabled, even a close() from code is refused.
  if (event->spontaneous() || !isEnabled()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const QString& name, QRect place) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setGeometry(place);
  return button;
}

void CentreOnScreen(QWidget* window, QWidget* owner) {
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  // With no screen, the window stays where it is.
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // The window's current size is used, so it must be sized before this call.
  window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

}  // namespace pvx::ui
