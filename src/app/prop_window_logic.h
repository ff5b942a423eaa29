// The settings dialog without its window: the working values it edits, the opening steps that
// fill them from the settings file and the base folders, and the OK button that writes them
// back and reloads. The Qt dialog owns one PropWindowValues and only changes its fields (the
// font and colour choosers included).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pvx {

class Core;

// The dialog's working values and its controls' states.
struct PropWindowValues {
  std::string baseName;     // value 1 as read from the settings file
  int32_t backupState = 0;  // backup checkbox: 0 clear, 1 checked, 2 greyed
  std::string fontName;
  double fontSize = 0;
  bool bold = false, italic = false;
  int32_t charset = 0, color = 0, backColor = 0;  // colours 0xBBGGRR
  int32_t inputState = 0;                         // input-line checkbox: 0, 1 or 2
  std::vector<std::string> bases;  // base list items in the order found (Windows-1251)
  int selected = -1;               // selected item index, -1 none

  // The selected item's text, or "" when nothing is selected.
  std::string CurrentText() const;
};

// The opening steps: reads the settings file failure-tolerantly, discovers the bases (the
// subfolders of the application folder) and shows the error box "Текущая база не найдена.
// Выберите другую." through the core's window when the current text, trimmed, is empty.
PropWindowValues OpenPropWindow(Core& core);

// Base discovery over subfolder paths (Windows-1251 full paths with "/" separators): empties the
// list, then every "/base" (any letter case) in a path adds the rest of the path after it as an
// item, the rightmost first; the last item equal to values.baseName (exact case) is selected.
void DiscoverBases(const std::vector<std::string>& subfolderPaths, PropWindowValues& values);

// The OK button: asks "Это действие приведет к началу нового диалога. Продолжить?", runs
// UpdQuest, and on Yes writes the ten settings lines and runs LoadProperties. Returns true when
// the dialog is to close.
bool PropWindowOk(Core& core, const PropWindowValues& values);

}  // namespace pvx
