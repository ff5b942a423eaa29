#include "common/conversions.h"

#include <charconv>
#include <cfenv>
#include <cmath>
#include <string>
#include <system_error>

namespace pvx {

double LeadingNumber(std::string_view text) {
  // Gather the characters that fit a number, skipping blanks wherever they stand.
  std::string number;
  size_t i = 0;
  auto next = [&]() -> int {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r'))
      ++i;
    return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
  };
  auto digits = [&]() {
    bool any = false;
    for (int c = next(); c >= '0' && c <= '9'; c = next()) {
      number += static_cast<char>(c);
      ++i;
      any = true;
    }
    return any;
  };
  int c = next();
  if (c == '+' || c == '-') {
    number += static_cast<char>(c);
    ++i;
  }
  bool mantissa = digits();
  if (next() == '.') {
    number += '.';
    ++i;
    mantissa = digits() || mantissa;
  }
  if (!mantissa) return 0.0;
  c = next();
  if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
    const size_t mark = i;
    const size_t kept = number.size();
    number += 'e';
    ++i;
    c = next();
    if (c == '+' || c == '-') {
      number += static_cast<char>(c);
      ++i;
    }
    if (!digits()) {  // an exponent mark without digits is not part of the number
      number.resize(kept);
      i = mark;
    }
  }
  // from_chars reads the point whatever the locale says; it takes no leading plus sign.
  const char* first = number.data();
  const char* last = number.data() + number.size();
  if (*first == '+') ++first;
  double value = 0.0;
  auto result = std::from_chars(first, last, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large keeps its sign as infinity is no number; too small is zero.
    const bool negative = *first == '-';
    bool huge = false;
    for (const char* p = first; p < last && *p != 'e'; ++p) huge = huge || (*p >= '1' && *p <= '9');
    return huge && number.find('e') != std::string::npos && number.find("e-") == std::string::npos
               ? (negative ? -1.0e308 : 1.0e308)
               : 0.0;
  }
  if (result.ec != std::errc() || std::isinf(value) || std::isnan(value)) return 0.0;
  return value;
}

double RoundHalfEven(double value) {
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  double r = std::nearbyint(value);
  std::fesetround(mode);
  return r;
}

std::optional<int32_t> RoundToInt32(double value) {
  if (std::isnan(value)) return std::nullopt;
  double r = RoundHalfEven(value);
  if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(r);
}

}  // namespace pvx
