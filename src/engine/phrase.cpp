/*
 * Cleans, splits and trims phrases held as Windows-1251 bytes, working on the Words/WordCount pair
 * of a ConversationState. ExtrWords and ExtrCleanWords fill that pair; ExtrBiggest and delBiggest
 * then read and shrink it, both through BiggestIndex. BiggestIndex looks only at the first
 * UsedWords entries, so a WordCount of 0 or -1, or one above the list's size, never indexes past
 * the list.
 */
#include "engine/phrase.h"

#include <algorithm>

namespace pvx {

namespace {

// Clamps WordCount into 0..Words.size(): both 0 and -1 (all removed) give 0, and a count above the
// list's size is cut to it.
int UsedWords(const ConversationState& state) {
  if (state.WordCount <= 0) return 0;
  return std::min<int>(state.WordCount, static_cast<int>(state.Words.size()));
}

}  // namespace

bool HasRussianLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    return phrase_detail::IsRussianLetterOrNbsp(static_cast<unsigned char>(c));
  });
}

std::string RemoveSigns(std::string_view s) {
  // The output can only shrink, so it is sized to the input once and trimmed at the end; n counts
  // the bytes written.
  std::string out(s.size(), ' ');
  size_t n = 0;
  for (char ch : s) {
    switch (SignOf(ch)) {
      case Sign::Keep:
        out[n++] = ch;
        break;
      case Sign::Space:
        out[n++] = ' ';
        break;
      case Sign::Drop:
        break;
    }
  }
  out.resize(n);
  return out;
}

void ExtrWords(ConversationState& state, std::string_view s) {
  state.Words.clear();
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    // Leading, trailing and repeated spaces make no empty word: "  a  b " gives the two words "a"
    // and "b".
    if (i > start) state.Words.emplace_back(s.substr(start, i - start));
  }
  state.WordCount = static_cast<int32_t>(state.Words.size());
}

void ExtrCleanWords(ConversationState& state, std::string_view s) {
  std::vector<std::string>& words = state.Words;
  size_t count = 0;
  // A dropped sign leaves inWord set, so "ab.cd" gives the one word "abcd"; a space, or a sign
  // turned into one, clears it, so "ab-cd" gives "ab" and "cd".
  bool inWord = false;
  auto sign = [&s](size_t i) { return SignOf(s[i]); };
  for (size_t i = 0; i < s.size();) {
    const Sign here = sign(i);
    if (here == Sign::Drop) {  // the text on either side joins up
      ++i;
      continue;
    }
    if (here == Sign::Space || s[i] == ' ') {
      inWord = false;
      ++i;
      continue;
    }
    // The run stops at any character that is not plainly kept, so the outer loop steps over a
    // dropped sign and appends what follows to the same word.
    size_t end = i + 1;
    while (end < s.size() && sign(end) == Sign::Keep && s[end] != ' ') ++end;
    if (!inWord) {
      // Slots already in Words are cleared and reused before anything is appended; slots left over
      // are cut after the loop.
      if (count < words.size()) {
        words[count].clear();
      } else {
        words.emplace_back();
      }
      ++count;
      inWord = true;
    }
    words[count - 1].append(s, i, end - i);
    i = end;
  }
  words.resize(count);
  state.WordCount = static_cast<int32_t>(count);
}

namespace {

// The index of the longest of the current words, the later one on a tie; -1 when there is none.
int BiggestIndex(const ConversationState& state) {
  const int used = UsedWords(state);
  int best = -1;
  size_t bestSize = 0;
  for (int i = 0; i < used; ++i) {
    const size_t size = state.Words[i].size();
    // >= lets the later of equal-length words win: in "cat dog" index 1 is chosen.
    if (best < 0 || size >= bestSize) {
      best = i;
      bestSize = size;
    }
  }
  return best;
}

}  // namespace

std::string ExtrBiggest(const ConversationState& state) {
  const int best = BiggestIndex(state);
  return best < 0 ? std::string() : state.Words[best];
}

void delBiggest(ConversationState& state) {
  std::vector<std::string>& words = state.Words;
  const int best = BiggestIndex(state);
  // Entries beyond the used count go first, so the loop below sees only current words.
  words.resize(static_cast<size_t>(UsedWords(state)));
  if (best >= 0) {
    // The words kept are swapped forward, so their capacity is moved rather than copied.
    const std::string b = std::move(words[best]);
    size_t kept = 0;
    for (size_t i = 0; i < words.size(); ++i) {
      if (static_cast<int>(i) == best || words[i] == b) continue;
      if (kept != i) words[kept].swap(words[i]);
      ++kept;
    }
    words.resize(kept);
  } else {
    words.clear();
  }
  // An empty list gives -1, not 0, so a caller can tell "every word removed" apart from "no words
  // at all".
  state.WordCount = words.empty() ? -1 : static_cast<int32_t>(words.size());
}

}  // namespace pvx
