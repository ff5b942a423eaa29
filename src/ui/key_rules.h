// Which of the main window's commands a key press starts, before the focused control sees it.
// Ctrl means Ctrl alone (no Shift, Alt or Meta); F1 works with any modifiers.
#pragma once

#include <Qt>

namespace pvx::ui {

enum class WindowKey { None, Undo, Menu, Manual, Forget, NewDialogue };

// `key` is a Qt::Key value. Z, M, D and N also count under a Cyrillic keyboard layout, where
// the same keys give Я, Ь, В and Т.
WindowKey WindowKeyCommand(int key, Qt::KeyboardModifiers modifiers);

}  // namespace pvx::ui
