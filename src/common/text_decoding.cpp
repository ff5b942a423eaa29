#include "common/text_decoding.h"

#include <algorithm>
#include <utility>

namespace pvx {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// Whether UTF-16 text without a mark is what the bytes look like; *bigEndian tells which byte
// of a pair is the high one. Latin and Cyrillic characters have a high byte of 0 or 4, which
// text in a single-byte code page practically never holds at every second place.
bool LooksLikeUtf16(std::string_view bytes, bool* bigEndian) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
  size_t high[2] = {0, 0};  // pairs whose first or second byte is 0 or 4
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char b = bytes[i];
    if (b == 0 || b == 4) ++high[i % 2];
  }
  const size_t pairs = bytes.size() / 2;
  *bigEndian = high[0] > high[1];
  return std::max(high[0], high[1]) * 10 >= pairs * 9;
}

DecodedText FromUtf16(std::string_view bytes, bool bigEndian) {
  DecodedText out;
  out.decision.encoding = bigEndian ? TextEncoding::Utf16Be : TextEncoding::Utf16Le;
  out.text = Utf16ToCp1251(bytes, bigEndian, out.decision.loss);
  return out;
}

DecodedText FromUtf8(std::string_view bytes) {
  DecodedText out;
  out.decision.encoding = TextEncoding::Utf8;
  out.text = Utf8ToCp1251(bytes, out.decision.loss);
  return out;
}

}  // namespace

std::string_view EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return "UTF-8";
    case TextEncoding::Utf16Le:
      return "UTF-16LE";
    case TextEncoding::Utf16Be:
      return "UTF-16BE";
    case TextEncoding::Windows1251:
      break;
  }
  return "Windows-1251";
}

DecodedText DecodeText(std::string bytes) {
  const std::string_view all = bytes;
  const bool utf16Le = all.starts_with(kUtf16LeMark);
  if (utf16Le || all.starts_with(kUtf16BeMark)) {
    DecodedText out = FromUtf16(all.substr(kUtf16LeMark.size()), !utf16Le);
    out.decision.byteOrderMark = true;
    return out;
  }

  const bool utf8Mark = all.starts_with(kUtf8Mark);
  const std::string_view text = utf8Mark ? all.substr(kUtf8Mark.size()) : all;
  bool bigEndian = false;
  if (!utf8Mark && LooksLikeUtf16(text, &bigEndian)) {
    DecodedText out = FromUtf16(text, bigEndian);
    out.decision.guessed = true;
    return out;
  }

  const Utf8Evidence evidence = WeighUtf8(text);
  const size_t multiByte = evidence.multiByte + (utf8Mark ? 1 : 0);
  if (multiByte > evidence.badBytes) {
    DecodedText out = FromUtf8(text);
    out.decision.byteOrderMark = utf8Mark;
    return out;
  }

  DecodedText out;
  if (utf8Mark) bytes.erase(0, kUtf8Mark.size());
  out.text = std::move(bytes);
  out.decision.byteOrderMark = utf8Mark;
  out.decision.guessed =
      utf8Mark || (evidence.multiByte > 0 && evidence.multiByte * 16 >= evidence.badBytes);
  return out;
}

}  // namespace pvx
