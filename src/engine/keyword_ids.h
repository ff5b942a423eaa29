// Reading the ids of a keyword line as reply selection reads them: each id text (the text from
// just after the ">", or after the previous "-", up to the next "-") with the sentence it
// names. One pass over the characters, as a large base has millions of ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/id_value.h"

namespace pvx {

// Calls visit(text, id) for every id text of `line` after its ">" at `mark`, with the sentence
// it names among `sentenceCount` (0 for none); stops when visit returns false. Returns where
// the text after the last id read starts (after the last "-" when visit never stopped).
template <typename Visit>
size_t VisitIds(std::string_view line, size_t mark, size_t sentenceCount, Visit&& visit) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* start = begin + mark + 1;
  uint64_t value = 0;
  bool digits = true;
  for (const char* p = start; p != end; ++p) {
    const char c = *p;
    if (c != '-') {
      if (c >= '0' && c <= '9') {
        value = value * 10 + static_cast<uint64_t>(c - '0');
      } else {
        digits = false;
      }
      continue;
    }
    const std::string_view text(start, static_cast<size_t>(p - start));
    // Plain digits, the usual case, are read here; any other text as readers read it.
    const size_t id = digits && !text.empty() && text.size() <= 15
                          ? (value >= 1 && value <= sentenceCount ? static_cast<size_t>(value) : 0)
                          : SentenceOfId(text, sentenceCount);
    if (!visit(text, id)) return static_cast<size_t>(start - begin);
    start = p + 1;
    value = 0;
    digits = true;
  }
  return static_cast<size_t>(start - begin);
}

}  // namespace pvx
