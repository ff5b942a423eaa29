#include "import/sources/book_replies.h"

#include <vector>

#include "common/cp1251.h"

namespace pvx {

namespace {

bool IsDash(char c) { return c == '-' || c == '\x96' || c == '\x97'; }
bool IsSpace(char c) { return c == ' ' || c == '\xA0' || c == '\t'; }
bool IsCapital(char c) { return ToLower1251(c) != c; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> ReplyOfParagraph(std::string_view paragraph) {
  size_t at = 0;
  while (at < paragraph.size() && IsSpace(paragraph[at])) ++at;
  if (at + 1 >= paragraph.size() || !IsDash(paragraph[at]) || !IsSpace(paragraph[at + 1])) {
    return std::nullopt;
  }
  const std::string_view rest = paragraph.substr(at + 2);

  // Split at each dash that has a space on either side; even parts are speech.
  std::vector<std::string_view> speech;
  size_t from = 0;
  bool isSpeech = true;
  for (size_t i = 1; i + 1 < rest.size(); ++i) {
    if (IsDash(rest[i]) && IsSpace(rest[i - 1]) && IsSpace(rest[i + 1])) {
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
