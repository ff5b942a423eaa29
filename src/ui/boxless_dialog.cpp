#include "ui/boxless_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace pvx::ui {

void BoxlessDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();  // Escape does not close this dialog
    return;
  }
  QDialog::keyPressEvent(event);
}

void BoxlessDialog::closeEvent(QCloseEvent* event) {
  if (event->spontaneous() || !isEnabled()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace pvx::ui
