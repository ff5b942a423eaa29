/*
 * Tests sentences for parts of text, letter case disregarded: each part is lowered once when its
 * finder is made, and each character of the text is lowered through the shared table while
 * searching. SentencesHolding keeps a sentence only when every finder finds its part in it.
 */
#include "engine/sentence_search.h"

#include <algorithm>

#include "common/cp1251.h"
#include "engine/case_blind_table.h"

namespace pvx {

CaseBlindFinder::CaseBlindFinder(std::string_view part) : part_(Lower1251(part)) {}

bool CaseBlindFinder::In(std::string_view text) const {
  const auto& lower = LowerCaseTable();
  return std::search(text.begin(), text.end(), part_.begin(), part_.end(),
                     [&lower](char a, char b) {
                       // Only the text side is lowered here; part_ was lowered in the constructor.
                       return static_cast<char>(lower[static_cast<unsigned char>(a)]) == b;
                     }) != text.end() ||
         part_.empty();
}

std::vector<size_t> SentencesHolding(LineList sentences, const std::vector<std::string>& parts) {
  std::vector<CaseBlindFinder> finders(parts.begin(), parts.end());
  std::vector<size_t> ids;
  for (size_t i = 0; i < sentences.size(); ++i) {
    if (std::all_of(finders.begin(), finders.end(),
                    [&](const CaseBlindFinder& f) { return f.In(sentences[i]); }))
      ids.push_back(i + 1);
  }
  return ids;
}

}  // namespace pvx
