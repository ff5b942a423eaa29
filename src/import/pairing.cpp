#include "import/pairing.h"

#include "import/dialogue_file.h"

namespace pvx {

size_t PairDialogue(std::string_view text, PairSink& sink) {
  size_t at = 0;
  size_t read = 0;
  // Reads lines up to the first one that is not ignored; false at the end of the text.
  auto nextUtterance = [&](std::string_view& found) {
    while (at < text.size()) {
      const std::string_view line = NextLine(text, at);
      ++read;
      if (ClassifyLine(line) != LineKind::Ignored) {
        found = line;
        return true;
      }
    }
    return false;
  };

  while (at < text.size()) {
    std::string_view question, answer;
    if (!nextUtterance(question)) {
      sink.CycleDone(read);
      break;
    }
    if (ClassifyLine(question) != LineKind::Separator) {
      if (!nextUtterance(answer)) {
        sink.CycleDone(read);  // the file ends with a question that has no answer
        break;
      }
      if (ClassifyLine(answer) != LineKind::Separator) {
        sink.Pair(ApplyDashRule(question), ApplyDashRule(answer));
      }
    }
    sink.CycleDone(read);
  }
  return read;
}

}  // namespace pvx
