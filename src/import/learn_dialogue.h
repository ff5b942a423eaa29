// Learning a whole dialogue file in memory: every question/answer pair that the pairing finds
// is learned as a reply, in file order, on a working copy held in a WorkingBase. The import
// dialog and the headless import tool both go through here, so they build the same base.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/fs_error.h"
#include "engine/state.h"
#include "engine/working_base.h"
#include "import/dialogue_file.h"
#include "import/dialogue_reader.h"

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
  // As the pairing goes on (after every cycle; on a file learned on two threads, after every
  // few pairs) and once at its end: the lines read and pairs learned so far, and the answer
  // learned last (meaningless while no pair has been learned).
  virtual void CycleDone(size_t linesRead, size_t pairsLearned, std::string_view lastAnswer) = 0;
  // The lines the file holds, once they have been counted: before learning begins, or for a
  // file learned as it is read (ReadAndLearnDialogue), once it has been read.
  virtual void LinesCounted(size_t /*lines*/) {}
};

// From this many lines on, the words of the questions are found on a second thread while the
// calling one learns.
inline constexpr size_t kSecondThreadFrom = 256;

// Learns every pair of the dialogue's lines (taken from its text, split or not) with
// state.Question set to the question and the answer as the reply. The caller sets TwoKeys,
// RepeatCheck and ImportRunning beforehand. An index-built base makes the run linear in the
// size of the file and the base. The observer is called on the calling thread; the result
// does not depend on `secondThreadFrom`. From that many lines on, the sentences learned are
// left packed (WorkingBase::PackNewSentences): Save writes them as they are, and
// UnpackSentences makes them lines. `secondThreadGivesUpAfter` is for tests: the second thread
// stops after that many pairs, as it does on a failure, and the calling thread learns the rest.
ImportCounts LearnDialogue(WorkingBase& base, ConversationState& state,
                           const DialogueText& dialogue, ImportObserver* observer,
                           size_t secondThreadFrom = kSecondThreadFrom,
                           size_t secondThreadGivesUpAfter = static_cast<size_t>(-1));

// Reads the dialogue file that `reader` has opened and learns it as ReadDialogue and
// LearnDialogue would, with the same result. A file that streams is learned on two threads as
// it is read, each thread reading the next chunk when it would otherwise wait. The observer
// hears LinesCounted once the lines are counted. On a failure to read, the base keeps what was
// learned so far: the caller drops it. `secondThreadGivesUpAfter` is for tests, as for
// LearnDialogue.
FsError ReadAndLearnDialogue(DialogueReader& reader, WorkingBase& base, ConversationState& state,
                             ImportObserver* observer, ImportCounts& counts,
                             size_t secondThreadGivesUpAfter = static_cast<size_t>(-1));

}  // namespace pvx
