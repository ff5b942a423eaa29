/*
 * Turns file text into values and values back into text. TextReader walks one string_view with a
 * single position, giving whole lines or comma-separated fields. LeadingNumber gathers the
 * characters of a number into a buffer and hands them to from_chars. WholeNumber first checks that
 * the whole text is one number, then converts it through LeadingNumber and RoundToInt32.
 * NumberForm writes a blank or minus sign followed by the shortest fixed-point digits.
 */
#include "common/conversions.h"

#include <charconv>
#include <cfenv>
#include <cmath>
#include <string>
#include <system_error>

namespace pvx {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool TextReader::ReadLine(std::string& out) {
  if (AtEnd()) return false;
  size_t end = pos_;
  while (end < text_.size() && text_[end] != '\r') ++end;
  out.assign(text_.substr(pos_, end - pos_));
  pos_ = end;
  if (pos_ < text_.size()) {  // a CR, perhaps followed by LF
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }
  return true;
}

void TextReader::SkipBlanks() {
  while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
}

// Drops whatever stands before the next comma or line end (the x in "ab"x,), then consumes one
// delimiter: a comma, a lone LF, or CR with an optional LF.
void TextReader::SkipDelimiter() {
  while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) ++pos_;
  if (pos_ >= text_.size()) return;
  if (text_[pos_] == '\r') {
    ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  } else {
    ++pos_;  // a comma or a lone LF
  }
}

bool TextReader::ReadField(std::string& out) {
  // A trailing comma leaves no data, so "a," gives one field, not a second empty one.
  if (AtEnd()) return false;
  SkipBlanks();
  if (pos_ < text_.size() && text_[pos_] == '"') {
    const size_t start = pos_ + 1;
    size_t close = text_.find('"', start);
    // An unclosed quote takes the rest of the text, line ends included.
    if (close == std::string_view::npos) close = text_.size();
    out.assign(text_.substr(start, close - start));
    pos_ = close < text_.size() ? close + 1 : close;
    SkipDelimiter();
    return true;
  }
  const size_t start = pos_;
  while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) ++pos_;
  size_t end = pos_;
  while (end > start && IsBlank(text_[end - 1])) --end;
  out.assign(text_.substr(start, end - start));
  SkipDelimiter();
  return true;
}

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
  // Without a digit before or after the point there is no number: "." and "-e5" give 0.
  if (!mantissa) return 0.0;
  c = next();
  if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
    // mark and kept let a bare exponent mark be undone, so "2e" and "2e+" read as 2.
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
  // "1e999" has a nonzero digit and a positive exponent, so it gives 1.0e308 with its sign;
  // "1e-999" gives 0.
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
  // The caller's rounding mode is saved and restored; to-nearest makes nearbyint round halves to
  // even, so 2.5 gives 2 and 3.5 gives 4.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  double r = std::nearbyint(value);
  std::fesetround(mode);
  return r;
}

std::optional<int32_t> RoundToInt32(double value) {
  if (std::isnan(value)) return std::nullopt;
  double r = RoundHalfEven(value);
  // NaN is caught above and infinities fail this test; 2147483647.5 rounds to 2147483648 and is
  // refused.
  if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
  return static_cast<int32_t>(r);
}

std::optional<int32_t> WholeNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  size_t end = text.size();
  while (end > i && IsBlank(text[end - 1])) --end;
  const std::string_view number = text.substr(i, end - i);
  // The number must take the whole text between the blanks.
  size_t k = 0;
  auto digits = [&] {
    const size_t from = k;
    while (k < number.size() && number[k] >= '0' && number[k] <= '9') ++k;
    return k > from;
  };
  if (k < number.size() && (number[k] == '+' || number[k] == '-')) ++k;
  bool mantissa = digits();
  if (k < number.size() && number[k] == '.') {
    ++k;
    mantissa = digits() || mantissa;
  }
  if (!mantissa) return std::nullopt;
  if (k < number.size() && (number[k] == 'e' || number[k] == 'E')) {
    ++k;
    if (k < number.size() && (number[k] == '+' || number[k] == '-')) ++k;
    if (!digits()) return std::nullopt;
  }
  // Anything left over fails: "12abc" and "1 2" give nothing, though LeadingNumber alone reads "1
  // 2" as 12. A 'd' exponent is not accepted here.
  if (k != number.size()) return std::nullopt;
  return RoundToInt32(LeadingNumber(number));
}

namespace {

template <typename T>
std::string FormOf(T value) {
  // Zero, negative zero and values that are not finite all give " 0".
  if (!std::isfinite(value) || value == 0) return " 0";
  char buffer[400];
  const bool negative = value < 0;
  // Fixed format without a precision gives the shortest digits that read back exactly; the
  // magnitude is written and the sign put in front.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, negative ? -value : value,
                              std::chars_format::fixed);
  if (result.ec != std::errc()) return " 0";
  std::string out(negative ? "-" : " ");
  out.append(buffer, result.ptr);
  return out;
}

}  // namespace

std::string NumberForm(double value) { return FormOf(value); }

std::string NumberForm(int32_t value) {
  // to_string already writes the minus sign, so only non-negatives get a blank: -3 gives "-3", 7
  // gives " 7".
  std::string out(value < 0 ? "" : " ");
  return out + std::to_string(value);
}

std::string NumberFormSingle(float value) { return FormOf(value); }

}  // namespace pvx
