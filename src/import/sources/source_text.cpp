#include "import/sources/source_text.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "common/cp1251.h"

namespace pvx {

namespace {

// The code point of the UTF-8 sequence at s[i], and its length; a byte that starts no valid
// sequence is taken alone, as a character that is no pictograph.
char32_t CodePointAt(std::string_view s, size_t i, size_t& length) {
  const auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[k])); };
  const char32_t b0 = b(i);
  length = 1;
  if (b0 < 0x80) return b0;
  size_t n;
  char32_t c;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, c = b0 & 0x07;
  } else {
    return 0xFFFD;
  }
  if (i + n > s.size()) return 0xFFFD;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  length = n;
  return c;
}

bool HasMultiByte(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

bool IsPictograph(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FFFF)   // emoji, playing cards, flags, skin tones
         || (c >= 0x2600 && c <= 0x27BF)  // weather, signs, dingbats
         || (c >= 0x2300 && c <= 0x23FF)  // watch, hourglass, media keys
         || (c >= 0x2B00 && c <= 0x2BFF)  // stars, squares, arrows drawn as pictures
         || (c >= 0x25A0 && c <= 0x25FF)  // geometric shapes
         || (c >= 0x2190 && c <= 0x21FF)  // arrows
         || c == 0x2139 || c == 0x24C2 || c == 0x3030 || c == 0x303D || c == 0x3297 ||
         c == 0x3299                         // single emoji among letters and signs
         || (c >= 0x200B && c <= 0x200F)     // zero-width spaces and joiners, direction marks
         || c == 0x2060 || c == 0xFEFF       // word joiner, zero-width no-break space
         || c == 0x20E3                      // the keycap frame
         || (c >= 0xFE00 && c <= 0xFE0F)     // variation selectors
         || (c >= 0xE0000 && c <= 0xE007F);  // tags of flags
}

void DropPictographs(std::string& utf8) {
  size_t kept = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 1;
    const char32_t c = CodePointAt(utf8, i, length);
    if (!IsPictograph(c)) {
      if (kept != i)
        std::copy_n(utf8.begin() + static_cast<std::ptrdiff_t>(i), length,
                    utf8.begin() + static_cast<std::ptrdiff_t>(kept));
      kept += length;
    }
    i += length;
  }
  utf8.resize(kept);
}

std::string ReplyTextOf(std::string_view utf8, ConversionLoss* loss) {
  std::string text(utf8);
  if (!HasMultiByte(text)) return text;  // most pieces of most chats: nothing to do
  DropPictographs(text);
  ConversionLoss here;
  std::string out = Utf8ToCp1251(text, here);
  if (loss) {
    loss->badBytes += here.badBytes;
    loss->unmappable += here.unmappable;
  }
  return out;
}

DecodedText DecodeSourceText(std::string bytes) {
  if (HasMultiByte(bytes) && IsValidUtf8(bytes)) DropPictographs(bytes);
  return DecodeText(std::move(bytes));
}

std::string_view NextAnyLine(std::string_view text, size_t& at) {
  const size_t start = at;
  size_t end = start;
  while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
  at = end;
  if (at < text.size() && text[at] == '\r') ++at;
  if (at < text.size() && text[at] == '\n' && (at == end || text[end] == '\r')) ++at;
  return text.substr(start, end - start);
}

std::vector<std::string_view> AnyLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < text.size();) lines.push_back(NextAnyLine(text, at));
  return lines;
}

}  // namespace pvx
