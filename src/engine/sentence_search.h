// Finding sentences by parts of their text, letter case disregarded (Latin and Cyrillic alike),
// for the base tool's search and the base editor's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_list.h"

namespace pvx {

// Whether a text holds a given part, letter case disregarded.
class CaseBlindFinder {
 public:
  explicit CaseBlindFinder(std::string_view part);
  bool In(std::string_view text) const;

 private:
  std::string part_;  // lower-cased
};


// The ids (from 1, ascending) of the sentences that hold every one of `parts`.
std::vector<size_t> SentencesHolding(LineList sentences, const std::vector<std::string>& parts);

}  // namespace pvx
