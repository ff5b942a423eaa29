#include "common/text_decoding.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pvx {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// Adds to high[0] and high[1] the bytes 0 and 4 at the even and the odd places of
// bytes[from, to); `from` is even.
void CountHighBytes(std::string_view bytes, size_t from, size_t to, size_t high[2]) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i four = _mm_set1_epi8(4);
  for (; to - i >= 16; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
    const auto found = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, four))));
    high[0] += static_cast<size_t>(std::popcount(found & 0x5555u));
    high[1] += static_cast<size_t>(std::popcount(found & 0xAAAAu));
  }
#endif
  for (; i < to; ++i) {
    if (bytes[i] == 0 || bytes[i] == 4) ++high[i % 2];
  }
}

// Whether UTF-16 text without a mark is what the bytes look like; *bigEndian tells which byte
// of a pair is the high one. Latin and Cyrillic characters have a high byte of 0 or 4, which
// text in a single-byte code page practically never holds at every second place. The bytes
// are read a block at a time, and no further once both places have missed in more than a
// tenth of all pairs: most texts show that within their first fifth.
bool LooksLikeUtf16(std::string_view bytes, bool* bigEndian) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
  constexpr size_t kBlock = size_t{64} << 10;
  const size_t pairs = bytes.size() / 2;
  size_t high[2] = {0, 0};  // pairs whose first or second byte is 0 or 4
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = std::min(bytes.size(), at + kBlock);
    CountHighBytes(bytes, at, end, high);
    at = end;
    const size_t seen = at / 2;
    if ((seen - high[0]) * 10 > pairs && (seen - high[1]) * 10 > pairs) return false;
  }
  *bigEndian = high[0] > high[1];
  return std::max(high[0], high[1]) * 10 >= pairs * 9;
}

// Whether the text is valid UTF-8, asked first of its beginning: a text in a single-byte code
// page fails there, and the whole need not be read.
bool IsValidUtf8Fast(std::string_view text) {
  constexpr size_t kFirst = size_t{64} << 10;
  if (text.size() > kFirst) {
    size_t cut = kFirst;  // not inside a character
    while (cut > kFirst - 4 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    if (!simdjson::validate_utf8(text.data(), cut)) return false;
  }
  return simdjson::validate_utf8(text.data(), text.size());
}

bool HasHighByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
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

TextDecision DecideEncoding(std::string_view all) {
  TextDecision d;
  const bool utf16Le = all.starts_with(kUtf16LeMark);
  if (utf16Le || all.starts_with(kUtf16BeMark)) {
    d.encoding = utf16Le ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
    d.byteOrderMark = true;
    return d;
  }

  const bool utf8Mark = all.starts_with(kUtf8Mark);
  const std::string_view text = utf8Mark ? all.substr(kUtf8Mark.size()) : all;
  d.byteOrderMark = utf8Mark;
  bool bigEndian = false;
  if (!utf8Mark && LooksLikeUtf16(text, &bigEndian)) {
    d.encoding = bigEndian ? TextEncoding::Utf16Be : TextEncoding::Utf16Le;
    d.guessed = true;
    return d;
  }

  // Valid UTF-8 has no bad bytes: it is UTF-8 when it has a multi-byte character or the mark.
  Utf8Evidence evidence;
  if (IsValidUtf8Fast(text)) {
    evidence.multiByte = HasHighByte(text) ? 1 : 0;
  } else {
    evidence = WeighUtf8(text);
  }
  const size_t multiByte = evidence.multiByte + (utf8Mark ? 1 : 0);
  if (multiByte > evidence.badBytes) {
    d.encoding = TextEncoding::Utf8;
    return d;
  }
  d.encoding = TextEncoding::Windows1251;
  d.guessed = utf8Mark || (evidence.multiByte > 0 && evidence.multiByte * 16 >= evidence.badBytes);
  return d;
}

size_t MarkLength(const TextDecision& d) {
  if (!d.byteOrderMark) return 0;
  return d.encoding == TextEncoding::Utf16Le || d.encoding == TextEncoding::Utf16Be
             ? kUtf16LeMark.size()
             : kUtf8Mark.size();
}

DecodedText DecodeText(std::string bytes) {
  DecodedText out;
  out.decision = DecideEncoding(bytes);
  const std::string_view text = std::string_view(bytes).substr(MarkLength(out.decision));
  switch (out.decision.encoding) {
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
      out.text =
          Utf16ToCp1251(text, out.decision.encoding == TextEncoding::Utf16Be, out.decision.loss);
      break;
    case TextEncoding::Utf8:
      out.text = Utf8ToCp1251(text, out.decision.loss);
      break;
    case TextEncoding::Windows1251:
      bytes.erase(0, MarkLength(out.decision));
      out.text = std::move(bytes);
      break;
  }
  return out;
}

}  // namespace pvx
