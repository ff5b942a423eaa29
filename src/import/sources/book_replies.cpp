#include "import/sources/book_replies.h"

#include <vector>

#include "common/cp1251.h"

namespace pvx {

namespace {

bool IsDash(char c) { return c == '-' || c == '\x96' || c == '\x97'; }
bool IsSpace(char c) { return c == ' ' || c == '\xA0' || c == '\t'; }
bool IsCapital(char c) { return ToLower1251(c) != c; }
bool IsClosingQuote(char c) {
  return c == '"' || c == '\xBB' || c == '\x93' || c == '\x94';  // " » “ ”
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Whether the dash after `before` opens the author's words (in speech) or closes them (in the
// author's words). The dash that opens them follows a comma, period, "!", "?" or "…" of the
// speech, the one that closes them a comma, period or colon; a closing quotation mark may stand
// between. Any other dash belongs to the text it stands in: "Сегодня – руку, завтра – ногу?".
bool SwitchesSpeaker(std::string_view before, bool inSpeech) {
  before = Trimmed(before);
  while (!before.empty() && IsClosingQuote(before.back())) before.remove_suffix(1);
  if (before.empty()) return false;
  switch (before.back()) {
    case ',':
    case '.':
      return true;
    case '!':
    case '?':
    case '\x85':  // …
      return inSpeech;
    case ':':
      return !inSpeech;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string> ReplyOfParagraph(std::string_view paragraph) {
  size_t at = 0;
  while (at < paragraph.size() && IsSpace(paragraph[at])) ++at;
  if (at + 1 >= paragraph.size() || !IsDash(paragraph[at]) || !IsSpace(paragraph[at + 1])) {
    return std::nullopt;
  }
  const std::string_view rest = paragraph.substr(at + 2);

  // Split at the dashes that open and close the author's words; even parts are speech.
  std::vector<std::string_view> speech;
  size_t from = 0;
  bool isSpeech = true;
  for (size_t i = 1; i + 1 < rest.size(); ++i) {
    if (IsDash(rest[i]) && IsSpace(rest[i - 1]) && IsSpace(rest[i + 1]) &&
        SwitchesSpeaker(rest.substr(from, i - from), isSpeech)) {
      if (isSpeech) speech.push_back(Trimmed(rest.substr(from, i - from)));
      isSpeech = !isSpeech;
      from = i + 1;
    }
  }
  if (isSpeech) speech.push_back(Trimmed(rest.substr(from)));

  std::string reply;
  for (size_t k = 0; k < speech.size(); ++k) {
    std::string_view part = speech[k];
    if (part.empty()) continue;
    size_t next = k + 1;
    while (next < speech.size() && speech[next].empty()) ++next;
    const bool endsSentence = next == speech.size() || IsCapital(speech[next].front());
    if (!reply.empty()) reply += ' ';
    if (part.back() == ',' && endsSentence) {
      part.remove_suffix(1);
      reply.append(part).append(".");
    } else {
      reply.append(part);
    }
  }
  return reply;
}

void BookReader::Paragraph(std::string_view text) {
  if (Trimmed(text).empty()) return;  // spacing, not a paragraph
  if (const std::optional<std::string> reply = ReplyOfParagraph(text)) {
    out_.Add(*reply);
  } else {
    out_.EndDialogue();
  }
}

}  // namespace pvx
