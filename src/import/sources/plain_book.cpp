#include "import/sources/plain_book.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/not_text.h"
#include "import/sources/book_replies.h"
#include "import/sources/line_breaks.h"
#include "import/sources/source_text.h"

namespace pvx {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\xA0'; }
bool IsDash(char c) { return c == '-' || c == '\x96' || c == '\x97'; }

struct Line {
  std::string_view text;  // without the spaces at either end
  size_t indent = 0;      // the spaces before the text
  size_t width = 0;       // how far the text reaches
};

Line LineOf(std::string_view raw) {
  Line line;
  while (line.indent < raw.size() && IsSpace(raw[line.indent])) ++line.indent;
  size_t end = raw.size();
  while (end > line.indent && IsSpace(raw[end - 1])) --end;
  line.text = raw.substr(line.indent, end - line.indent);
  line.width = end;
  return line;
}

// Whether a line's text ends a sentence or leads into speech, so that a reply may follow it.
bool EndsSentence(std::string_view text) {
  switch (text.back()) {
    case '.':
    case '!':
    case '?':
    case ':':
    case '"':
    case ')':
    case '\x85':  // …
    case '\xBB':  // »
    case '\x94':  // ”
      return true;
    default:
      return false;
  }
}

bool OpensWithDash(std::string_view text) {
  return text.size() >= 2 && IsDash(text[0]) && IsSpace(text[1]);
}

// A line at least this wide that breaks off mid-sentence, with text on the next line, was
// wrapped. Headings and verse, which also end without a period, are shorter.
constexpr size_t kWrappedWidth = 40;

// How the lines of a wrapped text fall: their usual width, the indentation of a line that
// continues a paragraph, and whether paragraphs are marked by empty lines or indentation.
struct Wrapping {
  size_t width = 0;
  size_t continuationIndent = 0;
  bool marked = false;
};

// The text is wrapped when at least one line in ten (and two at least) is a wrapped line.
std::optional<Wrapping> WrappingOf(const std::vector<Line>& lines) {
  std::vector<size_t> widths;
  std::map<size_t, size_t> indents;  // indentation of the continuing lines -> how often
  size_t nonEmpty = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text.empty()) continue;
    ++nonEmpty;
    if (i + 1 < lines.size() && !lines[i + 1].text.empty() && lines[i].width >= kWrappedWidth &&
        !EndsSentence(lines[i].text)) {
      widths.push_back(lines[i].width);
      ++indents[lines[i + 1].indent];
    }
  }
  if (widths.size() < 2 || widths.size() * 10 < nonEmpty) return std::nullopt;
  Wrapping w;
  std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
  w.width = widths[widths.size() / 2];
  w.continuationIndent =
      std::max_element(indents.begin(), indents.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  // Marked when one line in twenty is empty, or indented more than a continuing line.
  size_t marks = 0;
  for (const Line& line : lines) {
    if (line.text.empty() || line.indent > w.continuationIndent) ++marks;
  }
  w.marked = marks * 20 >= nonEmpty;
  return w;
}

}  // namespace

SourceOutcome ReadPlainBook(std::string bytes, Dialogues& out) {
  const std::string head = bytes.substr(0, kSignatureBytes);
  const DecodedText decoded = DecodeSourceText(std::move(bytes));
  const std::string& text = decoded.text;
  if (IsNotText(head, text)) return SourceOutcome::Unreadable(FsError::NotText);
  std::vector<Line> lines;
  for (std::string_view raw : AnyLines(text)) lines.push_back(LineOf(raw));

  BookReader reader(out);
  const std::optional<Wrapping> wrapping = WrappingOf(lines);
  if (!wrapping) {
    for (const Line& line : lines) reader.Paragraph(line.text);
  } else {
    // A line opens a new paragraph after an empty line, when it is indented more than a
    // continuing line, or when the line before it stops well short of the usual width. In a
    // text that marks its paragraphs neither way, a line that opens with a dash after a line
    // that ended a sentence opens one too; where paragraphs are marked, such a line is a reply
    // going on after the author's words.
    LineBreaks breaks;
    for (size_t i = 0; i + 1 < lines.size(); ++i) breaks.Note(lines[i].text, lines[i + 1].text);
    breaks.Learn(text);
    std::string paragraph;
    const Line* previous = nullptr;
    for (const Line& line : lines) {
      if (line.text.empty()) {
        previous = nullptr;
        continue;
      }
      const bool opens =
          previous == nullptr || line.indent > wrapping->continuationIndent ||
          previous->width * 4 < wrapping->width * 3 ||
          (!wrapping->marked && OpensWithDash(line.text) && EndsSentence(previous->text));
      if (opens) {
        reader.Paragraph(paragraph);
        paragraph.assign(line.text);
      } else {
        breaks.Join(paragraph, line.text);
      }
      previous = &line;
    }
    reader.Paragraph(paragraph);
  }
  reader.Boundary();
  SourceOutcome done;
  done.decision = decoded.decision;
  return done;
}

}  // namespace pvx
