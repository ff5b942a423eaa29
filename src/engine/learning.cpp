#include "engine/learning.h"

#include <charconv>
#include <string_view>

#include "engine/case_blind_table.h"
#include "engine/keyword_line.h"
#include "engine/phrase.h"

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

}  // namespace

int StepWords(std::string_view question, int passes, StepWordRoom& room, std::string_view* out) {
  // A word is a view of the question, or of the glued text when a dropped sign lies inside it;
  // the glued text never outgrows the question, so its views stay where they are.
  std::vector<std::string_view>& words = room.words;
  std::string& glued = room.glued;
  words.clear();
  glued.clear();
  glued.reserve(question.size());
  const char* p = question.data();
  const char* const end = p + question.size();
  while (p < end) {
    if (WordCharOf(*p) != WordChar::Letter) {
      ++p;
      continue;
    }
    const char* const start = p;
    while (p < end && WordCharOf(*p) == WordChar::Letter) ++p;
    const char* const letters = p;
    while (p < end && WordCharOf(*p) == WordChar::Glue) ++p;
    if (p == end || WordCharOf(*p) == WordChar::Parting) {  // nothing glued on
      words.emplace_back(start, static_cast<size_t>(letters - start));
      continue;
    }
    p = letters;
    const size_t at = glued.size();
    glued.append(start, p);
    for (; p < end && WordCharOf(*p) != WordChar::Parting; ++p) {
      if (WordCharOf(*p) == WordChar::Letter) glued.push_back(*p);
    }
    words.emplace_back(glued.data() + at, glued.size() - at);
  }
  // Each pass takes the longest word left, the later one on a tie, and then every word equal
  // to it is gone.
  int found = 0;
  for (int pass = 0; pass < passes; ++pass) {
    std::string_view best;
    bool any = false;
    for (const std::string_view word : words) {
      if (any && word.size() < best.size()) continue;
      bool taken = false;
      for (int k = 0; k < found && !taken; ++k) taken = out[k] == word;
      if (!taken) {
        best = word;
        any = true;
      }
    }
    if (best.size() < 4) break;
    out[found++] = best;
  }
  return found;
}

bool HasStepWord(std::string_view question) {
  int letters = 0;  // of the word at hand
  for (const char c : question) {
    const WordChar kind = WordCharOf(c);
    if (kind == WordChar::Parting) {
      letters = 0;
    } else if (kind == WordChar::Letter && ++letters == 4) {
      return true;
    }
  }
  return false;
}

size_t SentenceStep(WorkingBase& base, bool compare, std::string_view reply, uint32_t replyHash,
                    size_t& previous, bool oneLine) {
  // The last equal sentence, or the reply appended. A second pass finds the sentence that the
  // first one found or added, as nothing changes the sentences in between; a reply holding a
  // CR is split in between, so it is looked up again.
  base.StartSentenceStep();
  size_t id = 0;
  if (compare) id = previous != 0 && oneLine ? previous : base.LastEqualSentence(reply, replyHash);
  if (id == 0) id = base.AppendSentence(reply, replyHash);
  previous = id;
  return id;
}

void KeywordStep(WorkingBase& base, const StepWord& w, size_t id, bool& linked) {
  // The first line of the word that holds an id decides.
  bool found = false;
  for (size_t i = base.NextKeywordLine(w.text, w.hash, 0); i != WorkingBase::npos;
       i = base.NextLineOfKeyword(i, w.text)) {
    FileId(base.keywords[i], base.IdsOfLine(i), id, found, linked);
    if (found) return;
  }
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
  std::string line;
  line.reserve(w.text.size() + static_cast<size_t>(end - digits) + 2);
  line.append(w.text).append(1, '>').append(digits, end).append(1, '-');
  if (w.text.find('>') == std::string_view::npos) {
    base.AppendKeywordLine(std::move(line), w.text.size(), w.hash);
  } else {
    base.AppendKeywordLine(std::move(line));
  }
}

void FileReply(WorkingBase& base, bool compare, std::string_view reply, uint32_t replyHash,
               std::span<const StepWord> words) {
  bool linked = false;
  const bool oneLine = reply.find('\r') == std::string_view::npos;
  size_t previous = 0;
  for (const StepWord& w : words) {
    base.changed = true;
    const size_t id = SentenceStep(base, compare, reply, replyHash, previous, oneLine);
    KeywordStep(base, w, id, linked);
  }
}

void FileUnderQuestion(WorkingBase& base, ConversationState& state, std::string_view question,
                       std::string_view reply, int passes, bool compare) {
  std::string found[2];
  const int count = StepWords(state, question, passes, found);
  const bool hashed = base.Indexed();
  StepWord words[2];
  for (int i = 0; i < count; ++i) {
    words[i] = {found[i], hashed ? CaseBlindTable::Hash(found[i]) : 0};
  }
  FileReply(base, compare, reply, hashed ? CaseBlindTable::Hash(reply) : 0,
            std::span<const StepWord>(words, static_cast<size_t>(count)));
}

void LearnReply(WorkingBase& base, ConversationState& state, const std::string& reply) {
  FileUnderQuestion(base, state, state.Question, reply, LearningPasses(state),
                    LearningCompares(state));
  state.Question = state.LastAnswer;
}

}  // namespace pvx
