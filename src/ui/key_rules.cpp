#include "ui/key_rules.h"

namespace pvx::ui {
namespace {
constexpr int kCyrillicYa = 0x042F;        // Я: the Z key of the Russian layout
constexpr int kCyrillicSoftSign = 0x042C;  // Ь: the M key of the Russian layout
constexpr int kCyrillicVe = 0x0412;        // В: the D key of the Russian layout
constexpr int kCyrillicTe = 0x0422;        // Т: the N key of the Russian layout
}  // namespace

WindowKey WindowKeyCommand(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_F1) return WindowKey::Manual;
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (held != Qt::ControlModifier) return WindowKey::None;
  if (key == Qt::Key_Z || key == kCyrillicYa) return WindowKey::Undo;
  if (key == Qt::Key_M || key == kCyrillicSoftSign) return WindowKey::Menu;
  if (key == Qt::Key_D || key == kCyrillicVe) return WindowKey::Forget;
  if (key == Qt::Key_N || key == kCyrillicTe) return WindowKey::NewDialogue;
  return WindowKey::None;
}

}  // namespace pvx::ui
