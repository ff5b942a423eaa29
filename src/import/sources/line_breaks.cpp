#include "import/sources/line_breaks.h"

#include "common/cp1251.h"

namespace pvx {

namespace {

constexpr char kSoftHyphen = '\xAD';

bool IsSmall(char c) { return ToUpper1251(c) != c; }
bool IsLetter(char c) { return IsSmall(c) || ToLower1251(c) != c; }

// How a word broken at a line's end goes on: not at all (the line does not end in a hyphen
// after a letter), with a capital (a name: "Санкт-" "Петербург"), or with a small letter.
enum class Break { None, BeforeCapital, BeforeSmall };

Break BreakOf(std::string_view text, std::string_view next) {
  if (text.size() < 2 || next.empty() || !IsLetter(text[text.size() - 2])) return Break::None;
  if (text.back() != '-' && text.back() != kSoftHyphen) return Break::None;
  if (IsSmall(next.front())) return Break::BeforeSmall;
  return IsLetter(next.front()) ? Break::BeforeCapital : Break::None;
}

// The letters of the word before the hyphen at the end of `text`, and those that open `next`.
std::string_view HeadOf(std::string_view text) {
  size_t from = text.size() - 1;
  while (from > 0 && IsLetter(text[from - 1])) --from;
  return text.substr(from, text.size() - 1 - from);
}
std::string_view TailOf(std::string_view next) {
  size_t end = 0;
  while (end < next.size() && IsLetter(next[end])) ++end;
  return next.substr(0, end);
}

bool OneOf(std::string_view word, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (word == Utf8ToCp1251(w)) return true;
  }
  return false;
}

// Whether a hyphen before a line break that no other spelling in the text explains is the
// word's own, by the habits of Russian spelling: a line is never broken to leave one letter
// behind or carry one over ("в-третьих", "да-с"), and particles and a few prefixes are
// written with a hyphen ("кто-то", "кое-что", "по-моему", "во-первых", "из-за").
bool HyphenIsOwn(std::string_view head, std::string_view tail) {
  if (head.size() < 2 || tail.size() < 2) return true;
  if (OneOf(tail, {"то", "либо", "нибудь", "ка", "таки", "тка", "де"})) return true;
  if (OneOf(head, {"кое", "кой"})) return true;
  if (head == Utf8ToCp1251("из") && OneOf(tail, {"за", "под"})) return true;
  const auto endsWith = [&](const char* end) { return tail.ends_with(Utf8ToCp1251(end)); };
  if (head == Utf8ToCp1251("во")) return endsWith("ых") || endsWith("их");
  if (head == Utf8ToCp1251("по")) {
    return endsWith("ски") || endsWith("цки") || endsWith("ьи") ||
           ((endsWith("ому") || endsWith("ему")) && tail.size() > 4 &&
            tail != Utf8ToCp1251("этому"));
  }
  return false;
}

}  // namespace

void LineBreaks::Note(std::string_view text, std::string_view next) {
  if (BreakOf(text, next) != Break::BeforeSmall || text.back() != '-') return;
  const std::string head = Lower1251(HeadOf(text));
  const std::string tail(TailOf(next));
  seen_.emplace(head + tail, false);
  seen_.emplace(head + '-' + tail, false);
}

void LineBreaks::Learn(std::string_view text) {
  if (seen_.empty()) return;
  // A word is a run of letters, with hyphens between letters.
  std::string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (IsLetter(c)) {
      word += ToLower1251(c);
      continue;
    }
    if (c == '-' && !word.empty() && i + 1 < text.size() && IsLetter(text[i + 1])) {
      word += c;
      continue;
    }
    if (word.empty()) continue;
    if (const auto found = seen_.find(word); found != seen_.end()) found->second = true;
    word.clear();
  }
}

void LineBreaks::Join(std::string& text, std::string_view next) const {
  const Break at = BreakOf(text, next);
  if (at == Break::None) {
    text.append(" ").append(next);
    return;
  }
  const bool soft = text.back() == kSoftHyphen;
  bool own = at == Break::BeforeCapital && !soft;
  if (at == Break::BeforeSmall && !soft) {
    const std::string head = Lower1251(HeadOf(text));
    const std::string tail(TailOf(next));
    const auto seen = [&](const std::string& word) {
      const auto found = seen_.find(word);
      return found != seen_.end() && found->second;
    };
    own = seen(head + '-' + tail) || (!seen(head + tail) && HyphenIsOwn(head, tail));
  }
  if (!own) text.pop_back();
  text.append(next);
}

}  // namespace pvx
