#include "import/sources/line_breaks.h"

#include "common/cp1251.h"

namespace pvx {

namespace {

constexpr char kSoftHyphen = '\xAD';
constexpr unsigned kMayBeBits = 22;  // half a megabyte of bits, each set by one word in ten
                                     // when the text is broken at every line

bool IsSmall(char c) { return ToUpper1251(c) != c; }
bool IsLetter(char c) { return IsSmall(c) || ToLower1251(c) != c; }

// Every character in small letters, and 0 for those that are no letter: the whole text is read
// a character at a time, so these are looked up in one table.
struct Letters {
  unsigned char small[256];
  Letters() {
    for (int c = 0; c < 256; ++c) {
      small[c] = IsLetter(static_cast<char>(c))
                     ? static_cast<unsigned char>(ToLower1251(static_cast<char>(c)))
                     : 0;
    }
  }
};
const Letters kLetters;

// A word's hash, FNV-1a of its small letters, built a character at a time.
constexpr uint64_t kHashStart = 14695981039346656037ull;
uint64_t HashOn(uint64_t hash, char c) {
  const unsigned char small = kLetters.small[static_cast<unsigned char>(c)];
  return (hash ^ (small ? small : static_cast<unsigned char>(c))) * 1099511628211ull;
}
uint64_t HashOf(std::string_view word, uint64_t hash = kHashStart) {
  for (char c : word) hash = HashOn(hash, c);
  return hash;
}
size_t MayBeBit(uint64_t hash) { return static_cast<size_t>(hash >> (64 - kMayBeBits)); }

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
// behind or carry one over ("в-третьих", "да-с"), a word said twice is ("еле-еле"), and
// particles and a few prefixes are written with a hyphen ("кто-то", "кое-что", "дай-ка",
// "по-моему", "во-первых", "из-за"). "-ка" is a particle after a command or "ну", and more
// often the end of a word ("ре-ка") after anything else.
bool HyphenIsOwn(std::string_view head, std::string_view tail) {
  if (head.size() < 2 || tail.size() < 2 || head == tail) return true;
  if (OneOf(tail, {"то", "либо", "нибудь", "таки", "тка", "де"})) return true;
  if (tail == Utf8ToCp1251("ка")) {
    return OneOf(head, {"ну", "на"}) || head.ends_with('\xE9') || head.ends_with('\xFC');  // й ь
  }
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
  if (mayBe_.empty()) mayBe_.resize(size_t{1} << kMayBeBits);
  const uint64_t head = HashOf(HeadOf(text));
  const std::string_view tail = TailOf(next);
  for (const uint64_t word : {HashOf(tail, head), HashOf(tail, HashOn(head, '-'))}) {
    seen_.emplace(word, false);
    mayBe_[MayBeBit(word)] = true;
  }
}

void LineBreaks::Learn(std::string_view text) {
  if (seen_.empty()) return;
  // A word is a run of letters, with hyphens between letters.
  uint64_t hash = kHashStart;
  bool inWord = false;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    const auto letter = [](char l) { return kLetters.small[static_cast<unsigned char>(l)] != 0; };
    if (letter(c) || (c == '-' && inWord && i + 1 < text.size() && letter(text[i + 1]))) {
      hash = HashOn(hash, c);
      inWord = true;
      continue;
    }
    if (!inWord) continue;
    if (mayBe_[MayBeBit(hash)]) {
      if (const auto found = seen_.find(hash); found != seen_.end()) found->second = true;
    }
    hash = kHashStart;
    inWord = false;
  }
}

bool LineBreaks::Seen(std::string_view word) const {
  const auto found = seen_.find(HashOf(word));
  return found != seen_.end() && found->second;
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
    const std::string_view tail = TailOf(next);
    own = Seen(head + '-' + std::string(tail)) ||
          (!Seen(head + std::string(tail)) && HyphenIsOwn(head, tail));
  }
  if (!own) text.pop_back();
  text.append(next);
}

}  // namespace pvx
