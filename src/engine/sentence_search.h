// Finding sentences by their text, letter case disregarded (Latin and Cyrillic alike): the
// sentences equal to a text, for forgetting a text, and those holding some words, for the base
// tool's search and the base editor's filter.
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

// The ids (from 1, ascending) of the sentences equal to `text`, letter case disregarded.
std::vector<size_t> SentencesEqual(LineList sentences, std::string_view text);

// The ids (from 1, ascending) of the sentences that hold every one of `parts`.
std::vector<size_t> SentencesHolding(LineList sentences, const std::vector<std::string>& parts);

}  // namespace pvx
