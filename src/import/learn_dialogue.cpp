/*
 * Learns question and answer pairs into a working base. PairLearner files each answer under the
 * words of its question, keeps the last pair, and reports progress to the observer. Finish leaves
 * the conversation state as the last pair would and counts what was added by comparing the base's
 * sizes with those taken at construction. LearnDialogue runs one learner over a whole dialogue
 * text.
 */
#include "import/learn_dialogue.h"

#include <span>

#include "engine/learning.h"

namespace pvx {

// The number of passes and whether to compare are read from the state once here, and the sizes
// before learning are taken so that Finish reports only what this learner added.
PairLearner::PairLearner(WorkingBase& base, ConversationState& state, ImportObserver* observer)
    : base_(base),
      state_(state),
      observer_(observer),
      passes_(LearningPasses(state)),
      compare_(LearningCompares(state)),
      sentencesBefore_(base.SentenceCount()),
      keywordsBefore_(base.Keywords().size()) {}

void PairLearner::Pair(std::string_view question, std::string_view answer) {
  // The words are found without the state's word list, which only the last pair leaves behind.
  std::string_view words[2];
  // `count`, at most the two slots of `words`, is how many words were found, and only those go
  // into the span.
  const int count = StepWords(question, passes_, glued_, words);
  FileReply(base_, compare_, answer,
            std::span<const std::string_view>(words, static_cast<size_t>(count)));
  // The last pair is kept for Finish and for the progress reports.
  lastQuestion_.assign(question);
  lastAnswer_.assign(answer);
  ++pairs_;
}

void PairLearner::CycleDone(size_t linesRead) {
  linesRead_ = linesRead;
  // The clock is read only every few cycles, as most cycles take far less time than that.
  constexpr size_t kCyclesPerLook = 64;
  if (observer_ && ++cycles_ % kCyclesPerLook == 0 && cadence_.Due()) {
    observer_->Progress(linesRead_, pairs_, lastAnswer_);
  }
}

ImportCounts PairLearner::Finish() {
  if (observer_) observer_->Progress(linesRead_, pairs_, lastAnswer_);
  // Only when a pair was learned are the state's words found again from the last question, with
  // the Question moved on to LastAnswer; with no pairs the state is left as it was.
  if (pairs_ > 0) {
    std::string found[2];
    StepWords(state_, lastQuestion_, passes_, found);
    state_.Question = state_.LastAnswer;
  }
  ImportCounts counts;
  counts.linesRead = linesRead_;
  counts.pairsLearned = pairs_;
  counts.sentencesAdded = base_.SentenceCount() - sentencesBefore_;
  counts.keywordLinesAdded = base_.Keywords().size() - keywordsBefore_;
  counts.lastAnswer = lastAnswer_;
  return counts;
}

ImportCounts LearnDialogue(WorkingBase& base, ConversationState& state, std::string_view text,
                           ImportObserver* observer) {
  PairLearner learner(base, state, observer);
  PairDialogue(text, learner);
  return learner.Finish();
}

}  // namespace pvx
