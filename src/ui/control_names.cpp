#include "ui/control_names.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>

namespace pvx::ui {
namespace {

// A label names the control already (its buddy); a frame's title does not count here.
bool HasLabel(QAccessibleInterface* face) {
  for (const auto& [other, relation] : face->relations(QAccessible::Label)) {
    if (qobject_cast<QLabel*>(other->object()) != nullptr) return true;
  }
  return false;
}

// The label made just before `widget` among its siblings, when it names nothing else yet.
QLabel* LabelBefore(QWidget* widget) {
  QObject* parent = widget->parent();
  if (parent == nullptr) return nullptr;
  const QObjectList& siblings = parent->children();
  QWidget* before = nullptr;
  for (QObject* sibling : siblings) {
    if (sibling == widget) break;
    if (sibling->isWidgetType()) before = static_cast<QWidget*>(sibling);
  }
  auto* label = qobject_cast<QLabel*>(before);
  // A text with "&" would show its mnemonic once it has a buddy: such labels are left alone.
  if (label == nullptr || label->buddy() != nullptr || label->text().isEmpty() ||
      label->text().contains(QLatin1Char('&'))) {
    return nullptr;
  }
  return label;
}

QString FrameTitle(QWidget* widget) {
  for (QWidget* up = widget->parentWidget(); up != nullptr && !up->isWindow();
       up = up->parentWidget()) {
    if (auto* frame = qobject_cast<QGroupBox*>(up)) return frame->title();
  }
  return {};
}

class NameOnShow : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow()) NameControls(widget);
    }
    return false;
  }
};

}  // namespace

void NameControls(QWidget* window) {
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // Scroll bars take no focus but can be moved by assistive technologies.
    if (auto* bar = qobject_cast<QScrollBar*>(widget);
        bar != nullptr && bar->accessibleName().isEmpty()) {
      bar->setAccessibleName(bar->orientation() == Qt::Vertical
                                 ? QStringLiteral("Прокрутка по вертикали")
                                 : QStringLiteral("Прокрутка по горизонтали"));
      continue;
    }
    if (widget->window() != window || !(widget->focusPolicy() & Qt::TabFocus)) continue;
    if (!widget->accessibleName().isEmpty()) continue;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (face == nullptr || HasLabel(face)) continue;
    // The label becomes the field's buddy, which screen readers read as its label (a drop-down
    // list's own name is its current text). Item lists take no name from a buddy: a field still
    // without a name takes the label's text, or the frame's title.
    QLabel* label = LabelBefore(widget);
    if (label != nullptr) label->setBuddy(widget);
    if (face->text(QAccessible::Name).isEmpty()) {
      widget->setAccessibleName(label != nullptr ? label->text() : FrameTitle(widget));
    }
  }
}

void NameControlsOfEveryWindow() {
  static NameOnShow* filter = nullptr;
  if (filter != nullptr) return;
  filter = new NameOnShow(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace pvx::ui
