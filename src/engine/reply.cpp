/*
 * Picks the reply sentence for a word from the working base. ChooseReply lower-cases the word
 * once, walks the keyword directory in line order and stops at the first line whose keyword
 * matches. UsableIds takes that line's ids that name a sentence, and DrawIndex picks one. A blank
 * pick falls back to DrawNonBlank over the line's ids, then to AnyNonBlankSentence over the whole
 * base, which ends in AnswerHint. Sentences are addressed by index from 0, while the ids in the
 * lines count from 1.
 */
#include "engine/reply.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/cp1251.h"
#include "common/texts.h"
#include "engine/id_value.h"

namespace pvx {

namespace {

// Empty and all-space text both make find_first_not_of return npos.
bool Blank(std::string_view sentence) {
  return sentence.find_first_not_of(' ') == std::string::npos;
}

// The usable ids of a keyword line (as line indexes from 0), in the order they stand.
std::vector<size_t> UsableIds(std::string_view line, size_t mark, size_t sentenceCount) {
  std::vector<size_t> ids;
  // Each id must be ended by a '-': in "cat>2-5-" the ids 2 and 5 become indexes 1 and 4, and any
  // text after the last '-' is never read.
  const std::string_view rest = line.substr(mark + 1);
  size_t start = 0;
  for (size_t dash = rest.find('-'); dash != std::string_view::npos;
       dash = rest.find('-', start)) {
    const double value = IdValue(rest.substr(start, dash - start));
    if (value >= 1 && value <= static_cast<double>(sentenceCount) && std::floor(value) == value)
      ids.push_back(static_cast<size_t>(value) - 1);
    start = dash + 1;
  }
  return ids;
}

std::optional<std::string> DrawNonBlank(const WorkingBase& base, std::vector<size_t> candidates,
                                        RandomSource& random) {
  // The candidates are taken by value so they can be filtered here; the draw is then made only
  // among non-blank sentences.
  std::erase_if(candidates, [&](size_t i) { return Blank(base.Sentence(i)); });
  if (candidates.empty()) return std::nullopt;
  return std::string(
      base.Sentence(candidates[DrawIndex(random, static_cast<int>(candidates.size())) - 1]));
}

std::string AnyNonBlankSentence(const WorkingBase& base, RandomSource& random) {
  const size_t n = base.SentenceCount();
  // DrawIndex takes an int, so a count above INT32_MAX goes straight to the hint.
  if (n == 0 || n > static_cast<size_t>(INT32_MAX)) return AnswerHint();
  // One draw over all sentences comes first; the full index list is built and filtered only when
  // that draw hits a blank sentence.
  const std::string_view drawn = base.Sentence(DrawIndex(random, static_cast<int>(n)) - 1);
  if (!Blank(drawn)) return std::string(drawn);
  std::vector<size_t> all(n);
  for (size_t i = 0; i < n; ++i) all[i] = i;
  return DrawNonBlank(base, std::move(all), random).value_or(AnswerHint());
}

}  // namespace

std::string AnswerHint() { return W("Может, cтоит вводить предложения, cодержащие cлова ?..."); }

namespace {

// The matching rule for a keyword and a word both lower-cased already. A keyword of up to 5
// characters must agree in all its positions, a longer one in more than half of them; the
// count stops as soon as the outcome is certain.
bool MatchesLowered(std::string_view keyword, std::string_view word) {
  const size_t length = keyword.size();
  if (length == 0) return false;
  // For an 8-letter keyword 5 positions must agree; for a 5-letter one, all 5.
  const size_t needed = length <= 5 ? length : length / 2 + 1;
  const size_t common = std::min(length, word.size());
  // A word shorter than the needed count fails at once; positions past the shorter of the two
  // strings never count.
  if (common < needed) return false;
  size_t agree = 0;
  for (size_t p = 0; p < common; ++p) {
    if (keyword[p] == word[p]) {
      if (++agree == needed) return true;
    } else if (common - p - 1 < needed - agree) {
      return false;
    }
  }
  return false;
}

}  // namespace

bool KeywordMatches(std::string_view keyword, std::string_view word) {
  return MatchesLowered(Lower1251(keyword), Lower1251(word));
}

std::optional<std::string> ChooseReply(const WorkingBase& base, int wordCount, std::string_view s,
                                       RandomSource& random) {
  // 0 and -1 are settled before the word is looked at.
  if (wordCount == 0) return AnswerHint();
  if (wordCount < 0) return AnyNonBlankSentence(base, random);
  const std::string word = Lower1251(s);
  const WorkingBase::KeywordDirectory& directory = base.Directory();
  for (size_t i = 0; i < directory.Size(); ++i) {
    // The directory stores keywords lower-cased, so both sides are compared lower-cased here.
    if (!directory.HasKeyword(i) || !MatchesLowered(directory.Keyword(i), word)) continue;
    const std::string& line = base.Keywords()[i];
    std::vector<size_t> ids = UsableIds(line, line.find('>'), base.SentenceCount());
    // A matching line without a usable id does not end the search; the next matching line is
    // tried.
    if (ids.empty()) continue;
    const std::string_view drawn =
        base.Sentence(ids[DrawIndex(random, static_cast<int>(ids.size())) - 1]);
    if (!Blank(drawn)) return std::string(drawn);
    // Once a line has matched, later lines are never tried: failing its own ids, the reply falls
    // back to any non-blank sentence of the base.
    if (auto other = DrawNonBlank(base, std::move(ids), random)) return other;
    return AnyNonBlankSentence(base, random);
  }
  // Reached only when no keyword line matched the word.
  return std::nullopt;
}

}  // namespace pvx
