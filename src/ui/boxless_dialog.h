// A fixed dialog without a close box that Escape does not close: a close request from the
// window system is refused, and so is any while the dialog is disabled (an import running).
// It closes only through its own buttons.
#pragma once

#include <QDialog>

class QCloseEvent;
class QPushButton;
class QRect;
class QString;
class QKeyEvent;

namespace pvx::ui {

class BoxlessDialog : public QDialog {
 public:
  // A title bar without any box, owned by `owner`.
  explicit BoxlessDialog(QWidget* owner);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

// A push button of a fixed dialog, named for the tests and placed at `place`.
QPushButton* MakeButton(QWidget* parent, const QString& text, const QString& name, QRect place);

// Puts a window's client area in the middle of its owner's screen.
void CentreOnScreen(QWidget* window, QWidget* owner);

}  // namespace pvx::ui
