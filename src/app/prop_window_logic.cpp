#include "app/prop_window_logic.h"

#include "app/core.h"
#include "base/subfolders.h"
#include "common/conversions.h"
#include "common/text_file.h"
#include "common/texts.h"

namespace pvx {

std::string PropWindowValues::CurrentText() const {
  if (selected < 0 || selected >= static_cast<int>(bases.size())) return "";
  return bases[static_cast<size_t>(selected)];
}

namespace {

// A checkbox takes 0, 1 or 2; any other number leaves it as it was.
void SetCheckbox(int32_t& state, std::string_view text) {
  const auto value = RoundToInt32(LeadingNumber(text));
  if (value && *value >= 0 && *value <= 2) state = *value;
}

void SetWhole(int32_t& target, std::string_view text) {
  if (const auto value = RoundToInt32(LeadingNumber(text))) target = *value;
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

PropWindowValues OpenPropWindow(Core& core) {
  PropWindowValues values;
  // Every step is failure-tolerant: a read that fails leaves the previous read's text, and the
  // conversion after it works on that text.
  std::string bytes;
  ReadFile(core.GetPlaces().SettingsFile(), bytes);
  TextReader reader(bytes);
  std::string t;
  reader.ReadField(t);
  values.baseName = t;
  reader.ReadField(t);
  SetCheckbox(values.backupState, t);
  reader.ReadField(t);
  values.fontName = t;
  reader.ReadField(t);
  values.fontSize = LeadingNumber(t);
  reader.ReadField(t);
  values.bold = LeadingNumber(t) != 0;
  reader.ReadField(t);
  values.italic = LeadingNumber(t) != 0;
  reader.ReadField(t);
  SetWhole(values.charset, t);
  reader.ReadField(t);
  SetWhole(values.color, t);
  reader.ReadField(t);
  SetWhole(values.backColor, t);
  reader.ReadField(t);
  SetCheckbox(values.inputState, t);

  DiscoverBases(ListSubfolders(core.GetPlaces().ApplicationFolder()), values);
  if (Trimmed(values.CurrentText()).empty()) {
    core.Window().ErrorBox(W("Текущая база не найдена. Выберите другую."),
                           std::string(text::kTitle));
  }
  return values;
}

void DiscoverBases(const std::vector<std::string>& subfolderPaths, PropWindowValues& values) {
  values.bases.clear();
  values.selected = -1;
  int counter = 0;
  for (const auto& path : subfolderPaths) {
    if (path.size() < 6) continue;
    // Every "/base" in the path gives an item, the rightmost first.
    for (size_t end = path.size(); end >= 5; --end) {
      if (Lower1251(std::string_view(path).substr(end - 5, 5)) != "/base") continue;
      values.bases.push_back(path.substr(end));
      ++counter;
      if (values.bases.back() == values.baseName) values.selected = counter - 1;
    }
  }
}

bool PropWindowOk(Core& core, const PropWindowValues& values) {
  const bool go = core.Window().Question(
      W("Это действие приведет к началу нового диалога. Продолжить?"), std::string(text::kTitle));
  core.UpdQuest();
  if (!go) return false;
  // A size that is a single-precision value (as the font chooser gives it) is written with the
  // digits of that precision.
  const float single = static_cast<float>(values.fontSize);
  const std::string size = static_cast<double>(single) == values.fontSize
                               ? NumberFormSingle(single)
                               : NumberForm(values.fontSize);
  const Lines lines{values.CurrentText(),
                    NumberForm(values.backupState),
                    values.fontName,
                    size,
                    NumberForm(int32_t{values.bold ? 1 : 0}),
                    NumberForm(int32_t{values.italic ? 1 : 0}),
                    NumberForm(values.charset),
                    NumberForm(values.color),
                    NumberForm(values.backColor),
                    NumberForm(values.inputState)};
  if (WriteLines(core.GetPlaces().SettingsFile(), lines, core.FileSystem()) != FsError::None) {
    // The settings were not stored: say so and keep the dialog open, the loaded base unchanged.
    core.Window().ErrorBox(W("Не удалось записать файл параметров PVX.ini. Параметры не изменены."),
                           std::string(text::kTitle));
    return false;
  }
  core.LoadProperties();
  return true;
}

}  // namespace pvx
