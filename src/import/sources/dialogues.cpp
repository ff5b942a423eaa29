/*
 * Keeps every reply in one string indexed by end offsets and dialogue starts; Add writes a tidied
 * reply straight onto that string and cuts it off again when it is not kept.
 */
#include "import/sources/dialogues.h"

#include "import/dialogue_file.h"

namespace pvx {

namespace {

constexpr char kNoBreakSpace = '\xA0';
constexpr char kSoftHyphen = '\xAD';
constexpr char kUndefined = '\x98';  // the one code the code page leaves without a character

bool IsSpaceInReply(char c) {
  return c == ' ' || c == kNoBreakSpace || (static_cast<unsigned char>(c) < 0x20);
}

}  // namespace

void Dialogues::Add(std::string_view reply) {
  const size_t from = text_.size();
  bool space = false;  // a space is owed before the next character
  for (char c : reply) {
    if (IsSpaceInReply(c)) {
      // A space is owed only after something has been written, so leading and trailing spaces are
      // dropped.
      space = text_.size() > from;
    } else if (c != kSoftHyphen) {
      if (space) text_ += ' ';
      space = false;
      text_ += c == kUndefined ? '?' : c;
    }
  }
  const std::string_view added = std::string_view(text_).substr(from);
  if (added.empty() || ClassifyLine(added) != LineKind::Utterance) {
    text_.resize(from);
    return;
  }
  // Only a kept reply opens a dialogue, so repeated EndDialogue calls make no empty dialogue.
  if (!open_) starts_.push_back(ends_.size());
  open_ = true;
  ends_.push_back(text_.size());
  if (onReply) onReply(ends_.size());
}

void Dialogues::EndDialogue() { open_ = false; }

void Dialogues::BackTo(const Mark& mark) {
  text_.resize(mark.text);
  ends_.resize(mark.replies);
  starts_.resize(mark.dialogues);
  open_ = mark.open;
}

}  // namespace pvx
