// Text conversions used wherever a file's text becomes a value: the whole-line and field reads
// of the settings file, the leading number of a text, the whole-number conversion, rounding
// halves to the even neighbour, and the number form written back to files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pvx {

// Reads a text from its start, line by line or field by field. Both reads fail (return false
// and leave `out` as it was) when no data is left.
class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) {}

  // No data left to read.
  bool AtEnd() const { return pos_ >= text_.size(); }

  // Whole-line read: the characters up to the next line end (CR LF, or a lone CR) or up to the
  // end of the text; the line end is consumed and is not part of the line.
  bool ReadLine(std::string& out);

  // Field read: leading blanks are skipped; a field that begins with a double quote runs to the
  // next double quote (quotes not included, anything after it up to the next comma or line end
  // is dropped); any other field runs to the next comma or line end, without the blanks around
  // it. An empty line gives an empty field. A line ends at CR LF, a lone CR or a lone LF.
  bool ReadField(std::string& out);

 private:
  void SkipBlanks();
  void SkipDelimiter();  // after a field: up to and including the next comma or line end
  std::string_view text_;
  size_t pos_ = 0;
};

// The value of the number at the start of the text. Blanks are skipped wherever they stand;
// an optional sign, digits, an optional point with more digits and an optional exponent are
// read; reading stops at the first character that does not fit. No number gives 0.
double LeadingNumber(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// RoundHalfEven, or nothing when the result lies outside the signed 32-bit range.
std::optional<int32_t> RoundToInt32(double value);

// Whole-number conversion of a text: the text must be one number (sign, digits, point,
// exponent) with nothing but blanks around it; it is rounded halves to even. Nothing when the
// text holds no such number or the result lies outside the signed 32-bit range.
std::optional<int32_t> WholeNumber(std::string_view text);

// Number form: a blank for zero or a positive number, "-" for a negative one, then the
// shortest decimal digits that give the value back exactly, with a point and never an exponent.
// 11.25 gives " 11.25", -3 gives "-3", 16128 gives " 16128". A value that is no finite number
// gives " 0".
std::string NumberForm(double value);
std::string NumberForm(int32_t value);
// The number form of a single-precision value: its own shortest digits (a size taken back from
// the font chooser as 11.3f gives " 11.3").
std::string NumberFormSingle(float value);

}  // namespace pvx
