// Which of the main window's commands a key press starts, before the focused control sees it.
// Ctrl means Ctrl alone (no Shift, Alt or Meta); F1 works with any modifiers.
#pragma once

#include <Qt>

namespace pvx::ui {

enum class WindowKey { None, Undo, Menu, Manual };

// `key` is a Qt::Key value. Z and M also count under a Cyrillic keyboard layout, where the
// same keys give Я and Ь.
WindowKey WindowKeyCommand(int key, Qt::KeyboardModifiers modifiers);

}  // namespace pvx::ui
