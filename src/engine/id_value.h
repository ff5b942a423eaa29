// The numeric value of an id text of a keyword line, as the program has always read it: the
// leading number of the text (digits are the usual case and take a short way), and the sentence
// such a text names.
#pragma once

#include <cstddef>
#include <string_view>

namespace pvx {

double IdValue(std::string_view text);

// The sentence that an id text names, as readers take it: its value when that is a whole number
// from 1 to `sentenceCount`, otherwise 0 (the id names no sentence and readers pass over it).
size_t SentenceOfId(std::string_view text, size_t sentenceCount);

// Whether an id text is written as the program writes ids: decimal digits only, at least one.
bool PlainDigits(std::string_view text);

}  // namespace pvx
