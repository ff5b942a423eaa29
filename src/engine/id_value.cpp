/*
 * Reads the number an id text of a keyword line stands for, with a short way for plain digits, and
 * turns it into the sentence it names within a list's size.
 */
#include "engine/id_value.h"

#include <cmath>

#include "common/conversions.h"

namespace pvx {

double IdValue(std::string_view text) {
  // Fifteen digits at most stay below 10^15, so the sum in a double is exact; longer or other text
  // goes to LeadingNumber.
  if (!text.empty() && text.size() <= 15) {
    double value = 0;
    bool digits = true;
    for (char c : text) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      value = value * 10 + (c - '0');
    }
    if (digits) return value;
  }
  return LeadingNumber(text);
}

size_t SentenceOfId(std::string_view text, size_t sentenceCount) {
  const double value = IdValue(text);
  // Example: with 5 sentences, "3" names sentence 3, while "7" or "0" give 0.
  if (value >= 1 && value <= static_cast<double>(sentenceCount) && std::floor(value) == value)
    return static_cast<size_t>(value);
  return 0;
}

bool PlainDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace pvx
