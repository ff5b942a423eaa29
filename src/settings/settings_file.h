// The settings file's ten values: their defaults, the fixed look of the input line, and the
// loader's strict reading of them (the first failure ends the read).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text_file.h"
#include "settings/look.h"

namespace pvx {

// What the loader takes from the settings file.
struct SettingsValues {
  std::string baseName;         // value 1
  int32_t backupOn = 0;         // value 2
  Look transcript;              // values 3 to 9
  bool inputTakesLook = false;  // value 10 equal to 1
};

// The ten default texts, as the recovery step writes them (no blank before the numbers).
const Lines& DefaultSettingsLines();

// The look of the input line when it does not take the transcript's.
Look FixedInputLook();

// The largest font size, in points, that the transcript accepts.
inline constexpr double kLargestFontSize = 2160;

// Reads the ten values with the field read. Nothing when a read goes past the end of the text,
// value 2 is no whole number in range, or the transcript refuses a value (a size outside
// (0, 2160], a colour outside 0..0xFFFFFF).
std::optional<SettingsValues> ReadSettings(std::string_view fileText);

// The look that the input line takes for these values.
Look InputLookOf(const SettingsValues& values);

}  // namespace pvx
