#include "import/learn_dialogue.h"

#include <utility>

#include "engine/learning.h"
#include "import/pairing.h"

namespace pvx {

namespace {

class Learner : public PairSink {
 public:
  Learner(WorkingBase& base, ConversationState& state, ImportObserver* observer)
      : base_(base), state_(state), observer_(observer) {}

  void Pair(std::string_view question, std::string_view answer) override {
    state_.Question.assign(question);
    lastAnswer_.assign(answer);
    LearnReply(base_, state_, lastAnswer_);
    ++pairs_;
  }
  void CycleDone(size_t linesRead) override {
    if (observer_) observer_->CycleDone(linesRead, pairs_, lastAnswer_);
  }
  size_t pairs() const { return pairs_; }
  std::string& lastAnswer() { return lastAnswer_; }

 private:
  WorkingBase& base_;
  ConversationState& state_;
  ImportObserver* observer_;
  std::string lastAnswer_;
  size_t pairs_ = 0;
};

}  // namespace

ImportCounts LearnDialogue(WorkingBase& base, ConversationState& state,
                           std::span<const std::string_view> lines, ImportObserver* observer) {
  const size_t sentencesBefore = base.sentences.size();
  const size_t keywordsBefore = base.keywords.size();
  // A pair adds a sentence at most once a pass; the room for one each is taken at once.
  base.sentences.reserve(sentencesBefore + lines.size() / 2);
  Learner learner(base, state, observer);
  ImportCounts counts;
  counts.linesRead = PairDialogue(lines, learner);
  counts.pairsLearned = learner.pairs();
  counts.sentencesAdded = base.sentences.size() - sentencesBefore;
  counts.keywordLinesAdded = base.keywords.size() - keywordsBefore;
  counts.lastAnswer = std::move(learner.lastAnswer());
  return counts;
}

}  // namespace pvx
