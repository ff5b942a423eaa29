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
  // A second pass finds the sentence that the first one found or added, as nothing changes the
  // sentences in between; a reply holding a CR is split in between, so it is looked up again.
  const bool oneLine = reply.find('\r') == std::string::npos;
  size_t previous = 0;
  for (int pass = 0; pass < passes; ++pass) {
    const std::string w = ExtrBiggest(state);
    if (w.size() < 4 || state.Question.empty()) break;
    base.changed = true;

    // Sentence step: the last equal sentence, or the reply appended.
    base.StartSentenceStep();
    size_t id = 0;
    if (compare) id = previous != 0 && oneLine ? previous : base.LastEqualSentence(reply);
    if (id == 0) id = base.AppendSentence(reply);
    previous = id;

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
