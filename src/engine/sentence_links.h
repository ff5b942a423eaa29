// For every sentence, the keyword lines that lead to it: those with a keyword whose ids name
// it. Made in one pass over the keyword lines, for the base tool's counts and searches and
// for the base editor, which shows each sentence with its keywords.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/line_list.h"

namespace pvx {

class SentenceLinks {
 public:
  // Reads the ids of every keyword line (a line with ">" and a keyword before it) as reply
  // selection reads them; an id that names no sentence leads nowhere.
  void Build(LineList keywords, size_t sentenceCount);

  // The keyword lines (indexes from 0, in file order, each once) that lead to sentence `id`
  // (from 1 to the count given to Build).
  std::span<const uint32_t> LinesOf(size_t id) const {
    return std::span<const uint32_t>(lines_).subspan(starts_[id - 1],
                                                     starts_[id] - starts_[id - 1]);
  }
  // The number of (sentence, keyword line) links.
  size_t Count() const { return lines_.size(); }

 private:
  std::vector<size_t> starts_{0};  // sentence i's lines lie from starts_[i - 1] to starts_[i]
  std::vector<uint32_t> lines_;
};

}  // namespace pvx
