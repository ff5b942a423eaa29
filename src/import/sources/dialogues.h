// The one shape every imported source is read into: dialogues, each a list of replies in the
// order they were said, in Windows-1251. A reply is one line: what a source hands over is
// tidied into one (see Add), and a reply that a dialogue file would ignore is not kept.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pvx {

class Dialogues {
 public:
  // Adds a reply, given in Windows-1251, to the dialogue being read. Line breaks, tabs and
  // no-break spaces become spaces, runs of spaces one space, and the ends lose their spaces;
  // soft hyphens go, and the code page's undefined code becomes "?". A reply left empty, or one a
  // dialogue file would ignore or take for a separator ("0", "-----"), is skipped.
  void Add(std::string_view reply);
  // Ends the dialogue being read; the next reply begins another.
  void EndDialogue();

  size_t ReplyCount() const { return ends_.size(); }
  // Dialogues that hold at least one reply.
  size_t DialogueCount() const { return starts_.size(); }
  // The chained pairs the dialogues give: one fewer than the replies of each dialogue.
  size_t PairCount() const { return ReplyCount() - DialogueCount(); }

  // The characters of all replies together.
  size_t TextSize() const { return text_.size(); }

  std::string_view Reply(size_t i) const {
    const size_t from = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(from, ends_[i] - from);
  }
  // The replies of dialogue d are those from DialogueBegin(d) up to DialogueEnd(d).
  size_t DialogueBegin(size_t d) const { return starts_[d]; }
  size_t DialogueEnd(size_t d) const {
    return d + 1 < starts_.size() ? starts_[d + 1] : ends_.size();
  }

  // What has been read so far, to go back to when a part of a source turns out not to count.
  struct Mark {
    size_t text = 0, replies = 0, dialogues = 0;
    bool open = false;
  };
  Mark Here() const { return {text_.size(), ends_.size(), starts_.size(), open_}; }
  void BackTo(const Mark& mark);

  // Room for `characters` more characters in at most `replies` more replies, so that nothing is
  // moved while it grows (a move holds it twice); room not written takes no memory.
  void Reserve(size_t characters, size_t replies) {
    text_.reserve(text_.size() + characters);
    ends_.reserve(ends_.size() + replies);
  }

  // Called with the count of replies after every reply added, to show the reading's progress.
  std::function<void(size_t replies)> onReply;

 private:
  std::string text_;            // the replies one after another
  std::vector<size_t> ends_;    // where each reply ends in text_
  std::vector<size_t> starts_;  // the first reply of each dialogue
  bool open_ = false;           // whether the next reply continues the last dialogue
};

}  // namespace pvx
