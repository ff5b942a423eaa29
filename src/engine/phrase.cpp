#include "engine/phrase.h"

#include <algorithm>

namespace pvx {

namespace {

constexpr unsigned char kNoBreakSpace = 160;
constexpr unsigned char kCapitalYo = 168;
constexpr unsigned char kSmallYo = 184;

bool IsRussianLetterOrNbsp(unsigned char c) {
  return c >= 192 || c == kCapitalYo || c == kSmallYo || c == kNoBreakSpace;
}

int UsedWords(const ConversationState& state) {
  if (state.WordCount <= 0) return 0;
  return std::min<int>(state.WordCount, static_cast<int>(state.Words.size()));
}

}  // namespace

bool HasRussianLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return IsRussianLetterOrNbsp(static_cast<unsigned char>(c)); });
}

std::string RemoveSigns(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsRussianLetterOrNbsp(c)) {
      out += ch;
    } else if (c == '(' || c == ')' || c == '-') {
      out += ' ';
    }
  }
  return out;
}

void ExtrWords(ConversationState& state, std::string_view s) {
  state.Words.clear();
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) state.Words.emplace_back(s.substr(start, i - start));
  }
  state.WordCount = static_cast<int32_t>(state.Words.size());
}

std::string ExtrBiggest(const ConversationState& state) {
  const int used = UsedWords(state);
  int best = -1;
  for (int i = 0; i < used; ++i) {
    if (best < 0 || state.Words[i].size() >= state.Words[best].size()) best = i;
  }
  return best < 0 ? std::string() : state.Words[best];
}

void delBiggest(ConversationState& state) {
  const std::string b = ExtrBiggest(state);
  state.Words.resize(static_cast<size_t>(UsedWords(state)));
  std::erase(state.Words, b);
  state.WordCount = state.Words.empty() ? -1 : static_cast<int32_t>(state.Words.size());
}

}  // namespace pvx
