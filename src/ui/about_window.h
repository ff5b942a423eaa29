// The About window `AboutMe`: a borderless 300 x 300 picture with the program's name, version
// and contact texts. A right click with Ctrl alone shows its hidden picture; any other mouse
// press closes it. Pointing at it names the folder where the settings and bases are kept.
#pragma once

#include <QDialog>

class QLabel;

namespace pvx::ui {

class AboutMe : public QDialog {
  Q_OBJECT

 public:
  // `folder`: the application folder in use, named in the window's tool tip.
  explicit AboutMe(QWidget* owner, const QString& folder = QString());

  QLabel* HiddenPicture() const { return hidden_; }
  QWidget* PressArea() const { return pressArea_; }

  // What a mouse press on the window does: true when it closes the window.
  static bool PressCloses(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

  QLabel* hidden_ = nullptr;
  QWidget* pressArea_ = nullptr;
};

}  // namespace pvx::ui
