#include "engine/learning.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <string_view>

#include "engine/case_blind_table.h"
#include "engine/keyword_line.h"
#include "engine/phrase.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pvx {

int LearningPasses(const ConversationState& state) {
  return state.ImportRunning && !state.TwoKeys ? 1 : 2;
}

bool LearningCompares(const ConversationState& state) {
  return state.RepeatCheck || !state.ImportRunning;
}

int StepWords(ConversationState& state, std::string_view question, int passes, std::string* out) {
  ExtrCleanWords(state, question);
  int found = 0;
  for (int pass = 0; pass < passes; ++pass) {
    std::string w = ExtrBiggest(state);
    if (w.size() < 4 || question.empty()) break;
    out[found++] = std::move(w);
    delBiggest(state);
  }
  return found;
}

namespace {

// How the words of a question are found: letters (every kept character but the space) make
// words, spaces and the signs that become spaces part them, and a dropped sign glues the text
// on either side.
enum class WordChar : unsigned char { Letter, Parting, Glue };

struct WordCharTable {
  WordChar of[256];
  constexpr WordCharTable() : of() {
    for (int c = 0; c < 256; ++c) {
      const Sign sign = phrase_detail::kSigns.of[c];
      of[c] = sign == Sign::Drop                ? WordChar::Glue
              : sign == Sign::Space || c == ' ' ? WordChar::Parting
                                                : WordChar::Letter;
    }
  }
};

constexpr WordCharTable kWordChars;

WordChar WordCharOf(char c) { return kWordChars.of[static_cast<unsigned char>(c)]; }

// Which of up to 64 characters are letters and which part words, one bit a character; bits
// past the text count as parting.
struct CharMasks {
  uint64_t letters = 0;
  uint64_t parting = 0;
};

#if defined(__SSE2__)
// The letter and parting bits of 16 characters.
void Masks16(const char* p, uint32_t& letters, uint32_t& parting) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Latin letters either case: signed comparisons, as every other code from 128 up is
  // negative; Russian letters are the codes from 192 up, with Ё, ё and the no-break space.
  const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
  __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)),
                                 _mm_cmplt_epi8(folded, _mm_set1_epi8('z' + 1)));
  const __m128i upper = _mm_set1_epi8(static_cast<char>(0xC0));
  letter = _mm_or_si128(letter, _mm_cmpeq_epi8(_mm_and_si128(v, upper), upper));
  letter = _mm_or_si128(letter, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(168))));
  letter = _mm_or_si128(letter, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(184))));
  letter = _mm_or_si128(letter, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(160))));
  __m128i part = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
  part = _mm_or_si128(part, _mm_cmpeq_epi8(v, _mm_set1_epi8('(')));
  part = _mm_or_si128(part, _mm_cmpeq_epi8(v, _mm_set1_epi8(')')));
  part = _mm_or_si128(part, _mm_cmpeq_epi8(v, _mm_set1_epi8('-')));
  letters = static_cast<uint32_t>(_mm_movemask_epi8(letter));
  parting = static_cast<uint32_t>(_mm_movemask_epi8(part));
}
#endif

CharMasks MasksOf(const char* p, size_t n) {
  CharMasks m;
  size_t i = 0;
#if defined(__SSE2__)
  uint32_t letters = 0, parting = 0;
  for (; i + 16 <= n; i += 16) {
    Masks16(p + i, letters, parting);
    m.letters |= uint64_t{letters} << i;
    m.parting |= uint64_t{parting} << i;
  }
  if (i < n && n >= 16) {
    // The last few characters: the sixteen that end the text are read, never past it, and
    // the bits of those already done dropped.
    const size_t done = 16 - (n - i);
    Masks16(p + n - 16, letters, parting);
    m.letters |= uint64_t{letters >> done} << i;
    m.parting |= uint64_t{parting >> done} << i;
    i = n;
  }
#endif
  for (; i < n; ++i) {
    const WordChar kind = WordCharOf(p[i]);
    m.letters |= uint64_t{kind == WordChar::Letter} << i;
    m.parting |= uint64_t{kind == WordChar::Parting} << i;
  }
  if (n < 64) m.parting |= ~uint64_t{0} << n;
  return m;
}

// The two longest words of a question as they come, the later one on a tie, the second never
// equal to the first: what the passes of a learning step take, once words shorter than four
// letters are left out (no pass ever takes one).
class LongestTwo {
 public:
  void Offer(std::string_view word) {
    if (count_ == 0) {
      best_ = word;
      count_ = 1;
    } else if (word.size() >= best_.size()) {
      if (word.size() == best_.size() && word == best_) return;  // the same word again
      second_ = best_;
      best_ = word;
      count_ = 2;
    } else if (count_ == 1 || word.size() >= second_.size()) {
      second_ = word;
      count_ = 2;
    }
  }
  int Take(int passes, std::string_view* out) const {
    const int found = count_ < passes ? count_ : passes;
    if (found > 0) out[0] = best_;
    if (found > 1) out[1] = second_;
    return found;
  }

 private:
  std::string_view best_, second_;
  int count_ = 0;
};

#if defined(__SIZEOF_INT128__)
__extension__ using Bits128 = unsigned __int128;
int CountTrailingZeros(Bits128 bits) {
  const auto low = static_cast<uint64_t>(bits);
  return low != 0 ? std::countr_zero(low)
                  : 64 + std::countr_zero(static_cast<uint64_t>(bits >> 64));
}
#endif
int CountTrailingZeros(uint64_t bits) { return std::countr_zero(bits); }

// The words of a text whose masks fill `Bits`, when no sign glues letters together: then every
// word is a run of letters, and those of four letters or more are offered. Returns false,
// offering nothing, when a word is glued.
template <typename Bits>
bool LetterRunWords(const char* text, Bits letters, Bits parting, LongestTwo& longest) {
  const Bits glue = ~letters & ~parting;
  // Glue that follows a letter, carried through its run of glue to where the run ends: a
  // letter there is glued on. A run that reaches the end loses the carry, as nothing follows.
  const Bits pastGlue = (glue + (glue & (letters << 1))) & ~glue;
  if ((pastGlue & letters) != 0) return false;
  // A word of four letters or more starts where a run of letters starts with four in a row.
  Bits starts = letters & ~(letters << 1) & (letters >> 1) & (letters >> 2) & (letters >> 3);
  while (starts != 0) {
    const int at = CountTrailingZeros(starts);
    starts &= starts - 1;
    const int length = CountTrailingZeros(static_cast<Bits>(~(letters >> at)));
    longest.Offer(std::string_view(text + at, static_cast<size_t>(length)));
  }
  return true;
}

}  // namespace

int StepWords(std::string_view question, int passes, std::string& glued, std::string_view* out) {
  // A word is the letters of a run of characters between parting ones: a view of the question
  // when they lie side by side, else glued together in `glued` (whose capacity is reserved for
  // the whole question, so its views stay where they are). The runs are read off bit masks 64
  // characters at a time; a run may go on into the next 64.
  LongestTwo longest;
  const char* const text = question.data();
  const size_t n = question.size();
  if (n <= 64) {
    const CharMasks m = MasksOf(text, n);
    if (LetterRunWords<uint64_t>(text, m.letters, m.parting, longest)) {
      return longest.Take(passes, out);
    }
  }
#if defined(__SIZEOF_INT128__)
  else if (n <= 128) {
    const CharMasks low = MasksOf(text, 64);
    const CharMasks high = MasksOf(text + 64, n - 64);
    if (LetterRunWords<Bits128>(text, Bits128{high.letters} << 64 | low.letters,
                                Bits128{high.parting} << 64 | low.parting, longest)) {
      return longest.Take(passes, out);
    }
  }
#endif
  glued.clear();
  glued.reserve(question.size());
  bool open = false;  // a run is going on from an earlier block
  size_t runStart = 0, letters = 0, first = 0, last = 0;
  auto close = [&](size_t runEnd) {
    if (letters < 4) return;
    if (last - first + 1 == letters) {
      longest.Offer(std::string_view(text + first, letters));
      return;
    }
    const size_t at = glued.size();
    for (size_t i = runStart; i < runEnd; ++i) {
      if (WordCharOf(text[i]) == WordChar::Letter) glued.push_back(text[i]);
    }
    longest.Offer(std::string_view(glued.data() + at, glued.size() - at));
  };
  for (size_t base = 0; base < n; base += 64) {
    const CharMasks m = MasksOf(text + base, n - base < 64 ? n - base : 64);
    unsigned pos = 0;
    while (pos < 64) {
      if (!open) {
        const uint64_t runs = ~m.parting & (~uint64_t{0} << pos);
        if (runs == 0) break;
        pos = static_cast<unsigned>(std::countr_zero(runs));
        open = true;
        runStart = base + pos;
        letters = 0;
      }
      const uint64_t parting = m.parting & (~uint64_t{0} << pos);
      const unsigned end = parting == 0 ? 64 : static_cast<unsigned>(std::countr_zero(parting));
      uint64_t inRun = m.letters & (~uint64_t{0} << pos);
      if (end < 64) inRun &= ~(~uint64_t{0} << end);
      if (inRun != 0) {
        if (letters == 0) first = base + static_cast<size_t>(std::countr_zero(inRun));
        last = base + 63 - static_cast<size_t>(std::countl_zero(inRun));
        letters += static_cast<size_t>(std::popcount(inRun));
      }
      if (end == 64) break;  // the run goes on
      close(base + end);
      open = false;
      pos = end;
    }
  }
  if (open) close(n);
  return longest.Take(passes, out);
}

namespace {

// The sentence step of a pass: the id of the last sentence equal to the reply (when comparing)
// or of the reply appended. A second pass finds the sentence that the first one found or
// added, `previous`, as nothing changes the sentences in between; a reply holding a CR is
// split in between, so it is looked up again.
size_t SentenceStep(WorkingBase& base, bool compare, std::string_view reply, uint32_t hash,
                    size_t previous) {
  size_t id = 0;
  if (compare) {
    id = previous != 0 && reply.find('\r') == std::string_view::npos
             ? previous
             : base.LastEqualSentence(reply, hash);
  }
  return id != 0 ? id : base.AppendSentence(reply, hash);
}

// The keyword step: files `id` in the first line of `word` that holds an id, or appends a
// line for it. `linked` is carried from pass to pass of one step.
void KeywordStep(WorkingBase& base, std::string_view word, size_t id, bool& linked) {
  bool found = false;
  for (size_t i = base.NextKeywordLine(word, 0); i != WorkingBase::npos;
       i = base.NextLineOfKeyword(i, word)) {
    base.FileIdInLine(i, id, found, linked);
    if (found) return;
  }
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
  // A new line is given capacity for a few more ids, as most keywords come again.
  constexpr size_t kNewLineCapacity = 47;
  std::string line;
  line.reserve(std::max(word.size() + static_cast<size_t>(end - digits) + 2, kNewLineCapacity));
  line.append(word).append(1, '>').append(digits, end).append(1, '-');
  base.AppendKeywordLine(std::move(line));
}

}  // namespace

void FileReply(WorkingBase& base, bool compare, std::string_view reply,
               std::span<const std::string_view> words) {
  bool linked = false;
  size_t id = 0;
  // The reply is hashed once for every lookup and append of it.
  const uint32_t hash = CaseBlindTable::Hash(reply);
  for (const std::string_view word : words) {
    base.BeginPass();
    id = SentenceStep(base, compare, reply, hash, id);
    KeywordStep(base, word, id, linked);
  }
}

void LearnReply(WorkingBase& base, ConversationState& state, const std::string& reply) {
  std::string found[2];
  const int count = StepWords(state, state.Question, LearningPasses(state), found);
  const std::string_view words[2] = {found[0], found[1]};
  FileReply(base, LearningCompares(state), reply,
            std::span<const std::string_view>(words, static_cast<size_t>(count)));
  state.Question = state.LastAnswer;
}

}  // namespace pvx
