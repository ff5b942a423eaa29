// One clickable panel of the main window's status bar: a framed text that looks raised at
// rest and pressed (sunken) while its command runs. Assistive technologies (screen readers,
// switch and voice control) see it as a button named by its text, with a press action.
#pragma once

#include <QLabel>

namespace pvx::ui {

class StatusPanel : public QLabel {
  Q_OBJECT

 public:
  // `key` is the window's key for the same command ("Ctrl+N"), told to assistive technologies;
  // the window handles the key itself.
  StatusPanel(const QString& text, const QString& key, QWidget* parent);

  void SetPressed(bool pressed);
  bool IsPressed() const { return pressed_; }
  const QString& Key() const { return key_; }

  // What a click does, from the event loop: the caller (an assistive technology's request)
  // returns at once, while the command may ask its questions.
  void Press();

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString key_;
  bool pressed_ = false;
  bool armed_ = false;  // the left button went down on the panel
};

}  // namespace pvx::ui
