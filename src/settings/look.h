// The look of a text field: the font and colours of the transcript or the input line, as the
// settings file stores them and the window shows them.
#pragma once

#include <cstdint>
#include <string>

namespace pvx {

// Font and colours of the transcript or the input line. Colours are 0xBBGGRR.
struct Look {
  std::string fontName;
  double size = 0;
  bool bold = false;
  bool italic = false;
  int32_t charset = 0;
  int32_t color = 0;
  int32_t backColor = 0;
  bool operator==(const Look&) const = default;
};

}  // namespace pvx
