/*
 * Makes a status-bar panel respond to a left click completed over it, and shows it to assistive
 * technologies as a button. The constructor installs, once per process, an accessibility factory
 * that wraps each StatusPanel in PanelAccessible. That wrapper reads the panel's pressed state and
 * key, and routes its press action to Press, which queues the clicked signal. A mouse press arms
 * the panel, and the matching release inside its rectangle emits clicked directly.
 */
#include "ui/status_panel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>

namespace pvx::ui {
namespace {

// The panel as a button: its text is its name, pressing it is its one action, and its key is
// that action's key binding.
class PanelAccessible : public QAccessibleWidget {
 public:
  explicit PanelAccessible(StatusPanel* panel)
      : QAccessibleWidget(panel, QAccessible::Button, panel->text()) {}

  StatusPanel* Panel() const { return static_cast<StatusPanel*>(widget()); }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    // Reports the look set by SetPressed, so a reader hears the panel as pressed while its command
    // runs.
    state.pressed = Panel()->IsPressed();
    return state;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& actionName) override {
    if (actionName == pressAction() && Panel()->isEnabled()) Panel()->Press();
  }
  QStringList keyBindingsForAction(const QString& actionName) const override {
    if (actionName != pressAction() || Panel()->Key().isEmpty()) return {};
    return {Panel()->Key()};
  }
};

QAccessibleInterface* PanelFactory(const QString& className, QObject* object) {
  auto* panel = qobject_cast<StatusPanel*>(object);
  // Returning null lets Qt try its other factories and built-in interfaces for this object.
  if (panel == nullptr || className != QLatin1String(StatusPanel::staticMetaObject.className())) {
    return nullptr;
  }
  return new PanelAccessible(panel);
}

}  // namespace

StatusPanel::StatusPanel(const QString& text, const QString& key, QWidget* parent)
    : QLabel(text, parent), key_(key) {
  // The static initializer runs the install once, on the first panel built, so later panels add no
  // second factory.
  [[maybe_unused]] static const bool factoryInstalled =
      (QAccessible::installFactory(PanelFactory), true);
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

void StatusPanel::Press() {
  QMetaObject::invokeMethod(this, "clicked", Qt::QueuedConnection);
}

void StatusPanel::mousePressEvent(QMouseEvent* event) {
  armed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void StatusPanel::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs the press to have started on the panel with the left button and the release to
  // land inside it; dragging out before releasing cancels it.
  const bool click = armed_ && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
  armed_ = false;
  event->accept();
  if (click) emit clicked();
}

}  // namespace pvx::ui
