/*
 * Holds the default settings lines and the fixed input-line look, and reads a settings file's ten
 * fields in order into SettingsValues. ReadSettings refuses the whole file when a field is missing
 * or a value is out of range. InputLookOf then picks the input line's look from the read flag.
 */
#include "settings/settings_file.h"

#include "common/conversions.h"
#include "common/texts.h"

namespace pvx {

// Fields in the order ReadSettings reads them; the last "1" makes the input line take the
// transcript's look.
const Lines& DefaultSettingsLines() {
  static const Lines lines{"Default", "0",   "Arial", "11",       "1",
                           "0",       "204", "16128", "12374977", "1"};
  return lines;
}

Look FixedInputLook() {
  Look look;
  look.fontName = "Ms Sans Serif";
  look.size = 9;
  look.bold = false;
  look.italic = false;
  look.charset = 204;
  look.color = 0x000000;
  look.backColor = 0xFFFFFF;
  return look;
}

namespace {

// The rounded leading number when it lies in 0..0xFFFFFF: "16128" gives 16128, "-1" or "16777216"
// gives nothing.
std::optional<int32_t> Colour(std::string_view text) {
  const auto value = RoundToInt32(LeadingNumber(text));
  if (!value || *value < 0 || *value > 0xFFFFFF) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SettingsValues> ReadSettings(std::string_view fileText) {
  TextReader reader(fileText);
  SettingsValues v;
  std::string t;
  if (!reader.ReadField(t)) return std::nullopt;
  v.baseName = t;
  if (!reader.ReadField(t)) return std::nullopt;
  const auto backup = WholeNumber(t);
  if (!backup) return std::nullopt;
  v.backupOn = *backup;
  if (!reader.ReadField(t)) return std::nullopt;
  v.transcript.fontName = t;
  if (!reader.ReadField(t)) return std::nullopt;
  v.transcript.size = LeadingNumber(t);
  // A size of zero or less, or above kLargestFontSize, makes the file unreadable.
  if (!(v.transcript.size > 0 && v.transcript.size <= kLargestFontSize)) return std::nullopt;
  if (!reader.ReadField(t)) return std::nullopt;
  v.transcript.bold = LeadingNumber(t) != 0;
  if (!reader.ReadField(t)) return std::nullopt;
  v.transcript.italic = LeadingNumber(t) != 0;
  if (!reader.ReadField(t)) return std::nullopt;
  const auto charset = RoundToInt32(LeadingNumber(t));
  if (!charset) return std::nullopt;
  v.transcript.charset = *charset;
  if (!reader.ReadField(t)) return std::nullopt;
  const auto color = Colour(t);
  if (!color) return std::nullopt;
  v.transcript.color = *color;
  if (!reader.ReadField(t)) return std::nullopt;
  const auto back = Colour(t);
  if (!back) return std::nullopt;
  v.transcript.backColor = *back;
  if (!reader.ReadField(t)) return std::nullopt;
  // Only exactly 1 turns this on, while bold and italic take any non-zero value as on.
  v.inputTakesLook = LeadingNumber(t) == 1;
  return v;
}

Look InputLookOf(const SettingsValues& values) {
  return values.inputTakesLook ? values.transcript : FixedInputLook();
}

}  // namespace pvx
