#include "engine/learning.h"

#include <string_view>

#include "engine/id_value.h"
#include "engine/phrase.h"

namespace pvx {

namespace {

// Looks at one keyword line whose keyword equals the pass's word: sets *found when the line
// holds an id, *linked when one of them is the reply's, and appends the reply's id unless it
// is linked. Ids are the texts ended by "-" after the ">"; text after the last "-" is none.
void ExamineLine(std::string& line, size_t id, bool& found, bool& linked) {
  const size_t mark = line.find('>');
  const std::string_view rest = std::string_view(line).substr(mark + 1);
  const double wanted = static_cast<double>(id);
  size_t start = 0;
  for (size_t dash = rest.find('-'); dash != std::string_view::npos;
       dash = rest.find('-', start)) {
    found = true;
    if (IdValue(rest.substr(start, dash - start)) == wanted) {
      linked = true;
      break;
    }
    start = dash + 1;
  }
  if (!linked) {
    line += std::to_string(id);
    line += '-';
  }
}

}  // namespace

void LearnReply(WorkingBase& base, ConversationState& state, const std::string& reply) {
  ExtrWords(state, RemoveSigns(state.Question));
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
         i = base.NextKeywordLine(w, i + 1)) {
      ExamineLine(base.keywords[i], id, found, linked);
      if (found) break;
    }
    if (!found) base.AppendKeywordLine(w + ">" + std::to_string(id) + "-");

    delBiggest(state);
  }
  state.Question = state.LastAnswer;
}

}  // namespace pvx
