#include "import/pairing.h"

#include "import/dialogue_file.h"

namespace pvx {

namespace {

// The lines of a dialogue, one after another, from a list of them or straight from the text.
class LineList {
 public:
  explicit LineList(std::span<const std::string_view> lines) : lines_(lines) {}
  bool AtEnd() const { return pos_ == lines_.size(); }
  std::string_view Next() { return lines_[pos_++]; }
  size_t Read() const { return pos_; }

 private:
  std::span<const std::string_view> lines_;
  size_t pos_ = 0;
};

class TextLines {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  bool AtEnd() const { return at_ == text_.size(); }
  std::string_view Next() {
    ++read_;
    return NextLine(text_, at_);
  }
  size_t Read() const { return read_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  size_t read_ = 0;
};

template <typename Lines>
size_t Pair(Lines& lines, PairSink& sink) {
  // Reads lines up to the first one that is not ignored; false at the end of the file.
  auto nextUtterance = [&](std::string_view& found) {
    while (!lines.AtEnd()) {
      const std::string_view line = lines.Next();
      if (ClassifyLine(line) != LineKind::Ignored) {
        found = line;
        return true;
      }
    }
    return false;
  };

  while (!lines.AtEnd()) {
    std::string_view question, answer;
    if (!nextUtterance(question)) {
      sink.CycleDone(lines.Read());
      break;
    }
    if (ClassifyLine(question) != LineKind::Separator) {
      if (!nextUtterance(answer)) {
        sink.CycleDone(lines.Read());  // the file ends with a question that has no answer
        break;
      }
      if (ClassifyLine(answer) != LineKind::Separator) {
        sink.Pair(ApplyDashRule(question), ApplyDashRule(answer));
      }
    }
    sink.CycleDone(lines.Read());
  }
  return lines.Read();
}

}  // namespace

size_t PairDialogue(std::span<const std::string_view> lines, PairSink& sink) {
  LineList list(lines);
  return Pair(list, sink);
}

size_t PairDialogue(std::string_view text, PairSink& sink) {
  TextLines list(text);
  return Pair(list, sink);
}

}  // namespace pvx
