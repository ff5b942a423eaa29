#include "engine/learning.h"

#include <string_view>

#include "engine/keyword_line.h"
#include "engine/phrase.h"

namespace pvx {

void LearnReply(WorkingBase& base, ConversationState& state, const std::string& reply) {
  ExtrCleanWords(state, state.Question);
  const int passes = state.ImportRunning && !state.TwoKeys ? 1 : 2;
  const bool compare = state.RepeatCheck || !state.ImportRunning;
  bool linked = false;
  for (int pass = 0; pass < passes; ++pass) {
    const std::string w = ExtrBiggest(state);
    if (w.size() < 4 || state.Question.empty()) break;
    base.changed = true;

    // Sentence step: the last equal sentence, or the reply appended.
    base.StartSentenceStep();
    size_t id = compare ? base.LastEqualSentence(reply) : 0;
    if (id == 0) id = base.AppendSentence(reply);

    // Keyword step: the first line of the word that holds an id decides.
    bool found = false;
    for (size_t i = base.NextKeywordLine(w, 0); i != WorkingBase::npos;
         i = base.NextLineOfKeyword(i, w)) {
      FileId(base.keywords[i], base.IdsOfLine(i), id, found, linked);
      if (found) break;
    }
    if (!found) base.AppendKeywordLine(w + ">" + std::to_string(id) + "-");

    delBiggest(state);
  }
  state.Question = state.LastAnswer;
}

}  // namespace pvx
