/*
 * Pairs every reply of each dialogue with the one before it, and either hands the pairs to a sink
 * or writes them as a dialogue file.
 */
#include "import/sources/chained_pairs.h"

#include <string>

#include "common/cp1251.h"
#include "import/dialogue_file.h"

namespace pvx {

size_t PairDialogues(const Dialogues& dialogues, PairSink& sink) {
  size_t read = 0;
  for (size_t d = 0; d < dialogues.DialogueCount(); ++d) {
    const size_t end = dialogues.DialogueEnd(d);
    for (size_t i = dialogues.DialogueBegin(d); i < end; ++i) {
      ++read;
      // A dialogue's first reply gives no pair, only a cycle's end, so a dialogue of one reply
      // adds no pair.
      if (i > dialogues.DialogueBegin(d)) {
        sink.Pair(ApplyDashRule(dialogues.Reply(i - 1)), ApplyDashRule(dialogues.Reply(i)));
      }
      sink.CycleDone(read);
    }
  }
  return read;
}

void WriteChainedPairs(const Dialogues& dialogues, std::ostream& out) {
  std::string pair;
  for (size_t d = 0; d < dialogues.DialogueCount(); ++d) {
    const size_t end = dialogues.DialogueEnd(d);
    std::string previous = Cp1251ToUtf8(dialogues.Reply(dialogues.DialogueBegin(d)));
    for (size_t i = dialogues.DialogueBegin(d) + 1; i < end; ++i) {
      std::string reply = Cp1251ToUtf8(dialogues.Reply(i));
      // The separator restarts the file's pairing, so R2 is read again as the next question.
      pair.assign(previous).append("\r\n").append(reply).append("\r\n-----\r\n");
      out.write(pair.data(), static_cast<std::streamsize>(pair.size()));
      previous = std::move(reply);
    }
  }
}

}  // namespace pvx
