// The replies of a book: a reply is a paragraph that opens with a dash, whose author's words
// are left out; a paragraph that is not a reply, and any boundary of the text (a section, an
// empty line of FictionBook, the end of the book), ends the dialogue. Plain text and
// FictionBook books both hand their paragraphs, in Windows-1251, to BookReader.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "import/sources/dialogues.h"

namespace pvx {

// The speech of a paragraph that opens, after spaces and no-break spaces, with a dash ("—",
// "–" or "-") and a space; nothing for any other paragraph. After the opening dash the
// paragraph is split into speech, author's words, speech and so on, at the dashes with a space
// on each side that punctuation marks as the author's words' edges: the opening one after a
// comma, period, "!", "?" or "…", the closing one after a comma, period or colon (a closing
// quotation mark may stand between). Any other dash is the text's own: "— Откуда — не знаю,
// — сказал он." gives "Откуда — не знаю.". The speech parts are joined by a space. A speech part's
// trailing comma becomes a period when it is the last one or the next begins with a capital
// letter: "— Не знаю, — ответил Иван." gives "Не знаю.".
std::optional<std::string> ReplyOfParagraph(std::string_view paragraph);

class BookReader {
 public:
  explicit BookReader(Dialogues& out) : out_(out) {}
  void Paragraph(std::string_view text);
  // A section or chapter boundary, an empty line, or the end of the book.
  void Boundary() { out_.EndDialogue(); }

 private:
  Dialogues& out_;
};

}  // namespace pvx
