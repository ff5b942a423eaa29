// The numeric value of an id text of a keyword line, as the program has always read it: the
// leading number of the text (digits are the usual case and take a short way).
#pragma once

#include <string_view>

namespace pvx {

double IdValue(std::string_view text);

}  // namespace pvx
