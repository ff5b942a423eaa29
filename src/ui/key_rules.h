// Which of the main window's commands a key press starts, before the focused control sees it.
// Ctrl means Ctrl alone (no Shift, Alt or Meta); F1 works with any modifiers.
#pragma once

#include <Qt>

namespace pvx::ui {

enum class WindowKey { None, Undo, Menu, Manual, Forget };

// `key` is a Qt::Key value. Z, M and D also count under a Cyrillic keyboard layout, where the
// same keys give Я, Ь and В.
WindowKey WindowKeyCommand(int key, Qt::KeyboardModifiers modifiers);

}  // namespace pvx::ui
