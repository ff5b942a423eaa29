#include "common/cp1251.h"

#include <iconv.h>
#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pvx {
namespace {

// Pairs of (upper, lower) bytes for the Cyrillic letters outside the А..я block.
constexpr std::array<std::array<unsigned char, 2>, 15> kCasePairs = {{{0x80, 0x90},
                                                                      {0x81, 0x83},
                                                                      {0x8A, 0x9A},
                                                                      {0x8C, 0x9C},
                                                                      {0x8D, 0x9D},
                                                                      {0x8E, 0x9E},
                                                                      {0x8F, 0x9F},
                                                                      {0xA1, 0xA2},
                                                                      {0xA3, 0xBC},
                                                                      {0xA5, 0xB4},
                                                                      {0xA8, 0xB8},
                                                                      {0xAA, 0xBA},
                                                                      {0xAF, 0xBF},
                                                                      {0xB2, 0xB3},
                                                                      {0xBD, 0xBE}}};

struct CaseTables {
  std::array<char, 256> lower{};
  std::array<char, 256> upper{};
  CaseTables() {
    for (int i = 0; i < 256; ++i) lower[i] = upper[i] = static_cast<char>(i);
    for (int c = 'A'; c <= 'Z'; ++c) {
      lower[c] = static_cast<char>(c + 32);
      upper[c + 32] = static_cast<char>(c);
    }
    for (int c = 0xC0; c <= 0xDF; ++c) {
      lower[c] = static_cast<char>(c + 32);
      upper[c + 32] = static_cast<char>(c);
    }
    for (const auto& p : kCasePairs) {
      lower[p[0]] = static_cast<char>(p[1]);
      upper[p[1]] = static_cast<char>(p[0]);
    }
  }
};

const CaseTables& Tables() {
  static const CaseTables tables;
  return tables;
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when it is not valid UTF-8.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// One iconv conversion descriptor, opened once per thread and direction.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  iconv_t Handle() const { return cd_; }

  // Converts one piece; returns false when iconv refused its first character.
  bool Convert(std::string_view in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buffer[4096];
    while (left > 0) {
      char* dst = buffer;
      size_t capacity = sizeof buffer;
      size_t r = iconv(cd_, &src, &left, &dst, &capacity);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

char ToLower1251(char c) { return Tables().lower[static_cast<unsigned char>(c)]; }
char ToUpper1251(char c) { return Tables().upper[static_cast<unsigned char>(c)]; }

std::string Lower1251(std::string_view s) {
  const auto& t = Tables().lower;
  std::string out(s.size(), '\0');
  for (size_t i = 0; i < s.size(); ++i) out[i] = t[static_cast<unsigned char>(s[i])];
  return out;
}

bool EqualNoCase1251(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto& t = Tables().lower;
  for (size_t i = 0; i < a.size(); ++i) {
    if (t[static_cast<unsigned char>(a[i])] != t[static_cast<unsigned char>(b[i])]) return false;
  }
  return true;
}

std::string Utf8ToCp1251(std::string_view utf8, bool* lossy) {
  ConversionLoss loss;
  std::string out = Utf8ToCp1251(utf8, loss);
  if (lossy) *lossy = loss.Any();
  return out;
}

std::string Utf8ToCp1251(std::string_view utf8, ConversionLoss& loss) {
  thread_local Converter converter("WINDOWS-1251", "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  // Convert valid runs with iconv; a character it cannot map, or a broken sequence, becomes "?".
  size_t i = 0;
  while (i < utf8.size()) {
    size_t run = i;
    char32_t cp = 0;
    while (run < utf8.size()) {
      size_t len = DecodeUtf8(utf8, run, cp);
      if (len == 0) break;
      run += len;
    }
    size_t pos = i;
    while (pos < run) {
      std::string piece;
      const size_t before = out.size();
      if (converter.Convert(utf8.substr(pos, run - pos), piece)) {
        out += piece;
        break;
      }
      // iconv stopped at an unmappable character: keep what it converted, then skip that one.
      out += piece;
      size_t done = pos;
      {
        // Find how many input bytes produced the converted piece: one byte per character.
        size_t chars = out.size() - before;
        for (size_t k = 0; k < chars; ++k) done += DecodeUtf8(utf8, done, cp);
      }
      out += '?';
      ++loss.unmappable;
      pos = done + DecodeUtf8(utf8, done, cp);
    }
    i = run;
    if (i < utf8.size()) {  // a byte that starts no valid UTF-8 sequence
      out += '?';
      ++loss.badBytes;
      ++i;
    }
  }
  return out;
}

namespace {

// The UTF-8 of every byte of the code page, taken from iconv once: a single-byte code page
// converts byte by byte, so a table gives the same text without a buffer between, and the
// result can be sized exactly before it is written (a book's text is converted whole).
struct Utf8Table {
  std::array<std::array<char, 3>, 256> bytes{};
  std::array<unsigned char, 256> length{};
  Utf8Table() {
    Converter converter("UTF-8", "WINDOWS-1251");
    for (int b = 0; b < 256; ++b) {
      const char in = static_cast<char>(b);
      std::string utf8;
      // The one byte the code page leaves undefined (0x98): the replacement character.
      if (!converter.Convert(std::string_view(&in, 1), utf8) || utf8.empty() || utf8.size() > 3) {
        utf8 = "\xEF\xBF\xBD";
      }
      std::copy(utf8.begin(), utf8.end(), bytes[b].begin());
      length[b] = static_cast<unsigned char>(utf8.size());
    }
  }
};

const Utf8Table& Utf8Of() {
  static const Utf8Table table;
  return table;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
  const Utf8Table& table = Utf8Of();
  size_t size = 0;
  for (char c : text) size += table.length[static_cast<unsigned char>(c)];
  // Every character is copied as three bytes, so two more give the last one its room.
  std::string out(size + 2, '\0');
  char* to = out.data();
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    std::memcpy(to, table.bytes[b].data(), 3);
    to += table.length[b];
  }
  out.resize(size);
  return out;
}

std::string Utf16ToUtf8(std::string_view utf16, bool bigEndian, ConversionLoss& loss) {
  thread_local Converter littleEndian("UTF-8", "UTF-16LE");
  thread_local Converter bigEndianConverter("UTF-8", "UTF-16BE");
  iconv_t cd = (bigEndian ? bigEndianConverter : littleEndian).Handle();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // "?" for what is not UTF-16.
  std::string utf8;
  utf8.reserve(utf16.size());
  char* src = const_cast<char*>(utf16.data());
  size_t left = utf16.size();
  char buffer[4096];
  while (left > 0) {
    char* dst = buffer;
    size_t capacity = sizeof buffer;
    const size_t r = iconv(cd, &src, &left, &dst, &capacity);
    utf8.append(buffer, static_cast<size_t>(dst - buffer));
    if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // An unpaired surrogate, or the text ends inside a character: one code unit is given up.
    const size_t skip = std::min<size_t>(left, 2);
    utf8 += '?';
    loss.badBytes += skip;
    src += skip;
    left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return utf8;
}

// Into UTF-8 first; the code page is then reached by the UTF-8 rules, which count the
// characters it lacks.
std::string Utf16ToCp1251(std::string_view utf16, bool bigEndian, ConversionLoss& loss) {
  return Utf8ToCp1251(Utf16ToUtf8(utf16, bigEndian, loss), loss);
}

Utf8Evidence WeighUtf8(std::string_view s) {
  Utf8Evidence evidence;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    // Sixteen bytes at a time while the byte after each of them is no continuation byte
    // (0x80..0xBF): then no character starts among them, and every byte above 127 is a bad
    // one. Text in Windows-1251 is mostly made of such stretches.
    if (n - i >= 17) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i + 1));
      const __m128i continuation = _mm_cmplt_epi8(next, _mm_set1_epi8(static_cast<char>(0xC0)));
      if (_mm_movemask_epi8(continuation) == 0) {
        evidence.badBytes +=
            static_cast<size_t>(std::popcount(static_cast<unsigned>(_mm_movemask_epi8(v))));
        i += 16;
        continue;
      }
    }
#endif
    // One byte or character at a time past the next sixteen bytes.
    const size_t stop = std::min(n, i + 16);
    while (i < stop) {
      if (static_cast<unsigned char>(s[i]) < 0x80) {
        ++i;
        continue;
      }
      // A high byte not followed by a continuation byte starts no character: most of those in
      // Windows-1251 text, told apart without decoding.
      if (i + 1 == n || (static_cast<unsigned char>(s[i + 1]) & 0xC0) != 0x80) {
        ++evidence.badBytes;
        ++i;
        continue;
      }
      char32_t cp;
      const size_t len = DecodeUtf8(s, i, cp);
      if (len == 0) {
        ++evidence.badBytes;
        ++i;
      } else {
        ++evidence.multiByte;
        i += len;
      }
    }
  }
  return evidence;
}

bool IsValidUtf8(std::string_view s) { return simdjson::validate_utf8(s.data(), s.size()); }

}  // namespace pvx
