#include "engine/id_value.h"

#include "common/conversions.h"

namespace pvx {

double IdValue(std::string_view text) {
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

}  // namespace pvx
