// Pairing of a dialogue file's lines into question and answer: within a dialogue the first
// utterance is a question, the next its answer, the one after that the next question; ignored
// lines are skipped, a separator restarts the pairing and drops a question left without an
// answer. Both utterances of a pair have been through the dash rule.
//
// The end of the file may come in the middle of a cycle: a question without an answer there
// is dropped, and an ignored line is never taken as an answer.
#pragma once

#include <cstddef>
#include <string_view>

namespace pvx {

class PairSink {
 public:
  virtual ~PairSink() = default;
  // One question/answer pair, in file order. The texts are parts of the lines.
  virtual void Pair(std::string_view question, std::string_view answer) = 0;
  // The end of one cycle (a pair learned, a separator met, a question dropped); `linesRead`
  // counts every line read so far, whatever its kind.
  virtual void CycleDone(size_t linesRead) = 0;
};

// Walks all lines of a dialogue's text (Windows-1251), taken one by one as the line rules split
// it. Returns the number of lines read.
size_t PairDialogue(std::string_view text, PairSink& sink);

}  // namespace pvx
