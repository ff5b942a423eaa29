// Words broken at the line ends of a wrapped plain-text book: "замеча-" at the end of one line
// and "тельный" at the start of the next are one word, "замечательный", while "кто-" and "то"
// are "кто-то", whose hyphen is the word's own. The book's other words tell which is which,
// as they would tell a reader, and the habits of Russian spelling where they do not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pvx {

class LineBreaks {
 public:
  // Takes note of a line that may go on after `text` with `next`; Learn must see the whole
  // text once every such pair has been noted.
  void Note(std::string_view text, std::string_view next);
  // Reads the words of the text, to see which of the noted forms are written elsewhere.
  void Learn(std::string_view text);
  // Appends the line `next` to the paragraph `text` that it goes on: after a space, or, where a
  // word was broken at the line's end, without one and with or without the hyphen.
  void Join(std::string& text, std::string_view next) const;

 private:
  bool Seen(std::string_view word) const;

  // The spellings of the noted broken words, whole and with the hyphen, by a hash of their
  // small letters, and whether the text writes them elsewhere. Most words of a text are none of
  // them, and a bit for each hash that may be one spares looking them up.
  std::unordered_map<uint64_t, bool> seen_;
  std::vector<bool> mayBe_;
};

}  // namespace pvx
