#include "engine/sentence_links.h"

#include <string>
#include <string_view>
#include <utility>

#include "engine/keyword_ids.h"

namespace pvx {

void SentenceLinks::Build(LineList keywords, size_t sentenceCount) {
  // Every (sentence, line) pair in line order, then sorted by sentence with a counting sort,
  // which keeps the line order within each sentence; a line naming a sentence twice counts once.
  std::vector<std::pair<uint32_t, uint32_t>> pairs;  // sentence id - 1, line index
  for (size_t i = 0; i < keywords.size(); ++i) {
    const std::string_view line = keywords[i];
    const size_t mark = line.find('>');
    if (mark == std::string_view::npos || mark == 0) continue;
    VisitIds(line, mark, sentenceCount, [&](std::string_view, size_t id) {
      if (id != 0) pairs.emplace_back(static_cast<uint32_t>(id - 1), static_cast<uint32_t>(i));
      return true;
    });
  }
  starts_.assign(sentenceCount + 1, 0);
  for (const auto& [sentence, line] : pairs) ++starts_[sentence + 1];
  for (size_t k = 1; k <= sentenceCount; ++k) starts_[k] += starts_[k - 1];
  std::vector<size_t> next(starts_.begin(), starts_.end() - 1);
  lines_.assign(pairs.size(), 0);
  for (const auto& [sentence, line] : pairs) {
    size_t& at = next[sentence];
    if (at > starts_[sentence] && lines_[at - 1] == line) continue;  // the same line again
    lines_[at++] = line;
  }
  // Close the gaps the repeats left.
  size_t to = 0;
  for (size_t k = 0; k < sentenceCount; ++k) {
    const size_t from = starts_[k], end = next[k];
    starts_[k] = to;
    for (size_t j = from; j < end; ++j) lines_[to++] = lines_[j];
  }
  starts_[sentenceCount] = to;
  lines_.resize(to);
}

}  // namespace pvx
