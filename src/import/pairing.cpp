#include "import/pairing.h"

#include "import/dialogue_file.h"

namespace pvx {

size_t PairDialogue(std::span<const std::string_view> lines, PairSink& sink) {
  size_t pos = 0;
  // Reads lines up to the first one that is not ignored; false at the end of the file.
  auto nextUtterance = [&](std::string_view& found) {
    while (pos < lines.size()) {
      const std::string_view line = lines[pos++];
      if (ClassifyLine(line) != LineKind::Ignored) {
        found = line;
        return true;
      }
    }
    return false;
  };

  while (pos < lines.size()) {
    std::string_view question, answer;
    if (!nextUtterance(question)) {
      sink.CycleDone(pos);
      break;
    }
    if (ClassifyLine(question) != LineKind::Separator) {
      if (!nextUtterance(answer)) {
        sink.CycleDone(pos);  // the file ends with a question that has no answer
        break;
      }
      if (ClassifyLine(answer) != LineKind::Separator) {
        sink.Pair(ApplyDashRule(question), ApplyDashRule(answer));
      }
    }
    sink.CycleDone(pos);
  }
  return pos;
}

}  // namespace pvx
