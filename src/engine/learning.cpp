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

int StepWords(std::string_view question, int passes, std::string& room, std::string_view* out) {
  // The question with its signs removed, where the words are the runs of non-spaces.
  room.resize(question.size());
  size_t n = 0;
  for (const char c : question) {
    switch (SignOf(c)) {
      case Sign::Keep:
        room[n++] = c;
        break;
      case Sign::Space:
        room[n++] = ' ';
        break;
      case Sign::Drop:
        break;
    }
  }
  const std::string_view clean(room.data(), n);
  // Each pass takes the longest word left, the later one on a tie, and then every word equal
  // to it is gone.
  int found = 0;
  for (int pass = 0; pass < passes; ++pass) {
    std::string_view best;
    bool any = false;
    for (size_t i = 0; i < n;) {
      if (clean[i] == ' ') {
        ++i;
        continue;
      }
      size_t end = i + 1;
      while (end < n && clean[end] != ' ') ++end;
      const std::string_view word = clean.substr(i, end - i);
      bool taken = false;
      for (int k = 0; k < found && !taken; ++k) taken = out[k] == word;
      if (!taken && (!any || word.size() >= best.size())) {
        best = word;
        any = true;
      }
      i = end;
    }
    if (best.size() < 4) break;
    out[found++] = best;
  }
  return found;
}

void FileReply(WorkingBase& base, bool compare, const std::string& reply, uint32_t replyHash,
               std::span<const StepWord> words) {
  bool linked = false;
  // A second pass finds the sentence that the first one found or added, as nothing changes the
  // sentences in between; a reply holding a CR is split in between, so it is looked up again.
  const bool oneLine = reply.find('\r') == std::string::npos;
  size_t previous = 0;
  for (const StepWord& w : words) {
    base.changed = true;

    // Sentence step: the last equal sentence, or the reply appended.
    base.StartSentenceStep();
    size_t id = 0;
    if (compare) {
      id = previous != 0 && oneLine ? previous : base.LastEqualSentence(reply, replyHash);
    }
    if (id == 0) id = base.AppendSentence(reply, replyHash);
    previous = id;

    // Keyword step: the first line of the word that holds an id decides.
    bool found = false;
    for (size_t i = base.NextKeywordLine(w.text, w.hash, 0); i != WorkingBase::npos;
         i = base.NextLineOfKeyword(i, w.text)) {
      FileId(base.keywords[i], base.IdsOfLine(i), id, found, linked);
      if (found) break;
    }
    if (!found) {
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
  }
}

void LearnReply(WorkingBase& base, ConversationState& state, const std::string& reply) {
  std::string found[2];
  const int count = StepWords(state, state.Question, LearningPasses(state), found);
  const bool compare = LearningCompares(state);
  const bool hashed = base.Indexed();
  StepWord words[2];
  for (int i = 0; i < count; ++i) {
    words[i] = {found[i], hashed ? CaseBlindTable::Hash(found[i]) : 0};
  }
  FileReply(base, compare, reply, hashed ? CaseBlindTable::Hash(reply) : 0,
            std::span<const StepWord>(words, static_cast<size_t>(count)));
  state.Question = state.LastAnswer;
}

}  // namespace pvx
