// Text conversions used wherever a file's text becomes a value: the leading number of a text,
// rounding halves to the even neighbour, and the number form written back to files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pvx {

// The value of the number at the start of the text. Blanks are skipped wherever they stand;
// an optional sign, digits, an optional point with more digits and an optional exponent are
// read; reading stops at the first character that does not fit. No number gives 0.
double LeadingNumber(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// RoundHalfEven, or nothing when the result lies outside the signed 32-bit range.
std::optional<int32_t> RoundToInt32(double value);

}  // namespace pvx
