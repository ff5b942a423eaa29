// Learning question/answer pairs in memory: every pair that reaches a PairLearner is learned as
// a reply, in order, on a working copy held in a WorkingBase, exactly as the learning step
// would learn it with the question set and the answer as the reply. A dialogue file's pairs
// come from its pairing; any other source of pairs can feed the same learner.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text_decoding.h"
#include "engine/state.h"
#include "engine/working_base.h"
#include "import/cadence.h"
#include "import/pairing.h"

namespace pvx {

struct ImportCounts {
  size_t linesRead = 0;
  size_t pairsLearned = 0;
  size_t sentencesAdded = 0;
  size_t keywordLinesAdded = 0;
  std::string lastAnswer;  // the answer learned last, when a pair was learned
};

class ImportObserver {
 public:
  virtual ~ImportObserver() = default;
  // How the dialogue file's bytes became text, once it has been read: the user is to hear of
  // a guess and of what was replaced (DecodingWarnings, DecodingNotice).
  virtual void Decoded(const TextDecision& /*decision*/) {}
  // The lines the dialogue file holds, counted once it has been read, before learning begins.
  virtual void LinesCounted(size_t lines) = 0;
  // For a book, subtitles or a chat, in place of the lines: the replies found so far while it
  // is read, at most once a Cadence period, and all of them (`all`) before learning begins.
  // Progress then counts replies where it counts lines for a dialogue file.
  virtual void RepliesFound(size_t /*replies*/, bool /*all*/) {}
  // How far learning has come: the lines read and pairs learned so far, and the answer learned
  // last (meaningless while no pair has been learned). Heard at most once a Cadence period
  // while learning goes on, and once at its end.
  virtual void Progress(size_t linesRead, size_t pairsLearned, std::string_view lastAnswer) = 0;
};

// Learns the pairs it is given with the state's TwoKeys, RepeatCheck and ImportRunning, which
// the caller sets beforehand. An index-built base makes the run linear in the size of the
// pairs and the base.
class PairLearner : public PairSink {
 public:
  PairLearner(WorkingBase& base, ConversationState& state, ImportObserver* observer);

  void Pair(std::string_view question, std::string_view answer) override;
  void CycleDone(size_t linesRead) override;

  // Ends the run: the observer hears the final progress, the state is left as learning the
  // last pair leaves it (Words, and Question := LastAnswer), and the counts are returned.
  ImportCounts Finish();

 private:
  WorkingBase& base_;
  ConversationState& state_;
  ImportObserver* const observer_;
  const int passes_;
  const bool compare_;
  const size_t sentencesBefore_;
  const size_t keywordsBefore_;
  std::string glued_;  // the words that StepWords glues together
  std::string lastQuestion_;
  std::string lastAnswer_;
  size_t pairs_ = 0;
  size_t linesRead_ = 0;
  size_t cycles_ = 0;
  Cadence cadence_;
};

// Learns every pair of a dialogue's text (Windows-1251, its lines by the base files' line
// rules) in file order.
ImportCounts LearnDialogue(WorkingBase& base, ConversationState& state, std::string_view text,
                           ImportObserver* observer);

}  // namespace pvx
