#include "import/sources/subtitles.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/cp1251.h"
#include "common/not_text.h"
#include "import/sources/source_text.h"

namespace pvx {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\xA0'; }
bool IsDash(char c) { return c == '-' || c == '\x96' || c == '\x97'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSmall(char c) { return ToUpper1251(c) != c; }
bool IsCapital(char c) { return ToLower1251(c) != c; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Whether a part of a line has the shape of a time: digits, with colons, commas or periods
// among them.
bool ShapedAsTime(std::string_view s) {
  if (s.empty() || !IsDigit(s.front())) return false;
  for (char c : s) {
    if (!IsDigit(c) && c != ':' && c != ',' && c != '.') return false;
  }
  return true;
}

// A field of digits as a number; nothing when it is empty, holds anything but digits or is too
// large to be a time. Leading zeros do not count, however many there are.
std::optional<long long> FieldOf(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
  }
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.size() > 9) return std::nullopt;
  long long value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// A time of the form H:MM:SS,mmm or MM:SS,mmm (a period may stand for the comma, the fraction
// may be missing, and a field may have any number of digits), in milliseconds.
std::optional<long long> TimeOf(std::string_view s) {
  const size_t point = s.find_first_of(",.");
  long long ms = 0;
  if (point != std::string_view::npos) {
    // Milliseconds: ",5" is half a second, and digits past the third are below a millisecond.
    const std::string_view fraction = s.substr(point + 1);
    if (!FieldOf(fraction)) return std::nullopt;
    for (size_t d = 0; d < 3; ++d) ms = ms * 10 + (d < fraction.size() ? fraction[d] - '0' : 0);
    s = s.substr(0, point);
  }
  long long fields[3] = {0, 0, 0};
  size_t count = 0;
  for (size_t from = 0;;) {
    const size_t colon = s.find(':', from);
    if (count == 3) return std::nullopt;
    const std::optional<long long> field = FieldOf(s.substr(from, colon - from));
    if (!field) return std::nullopt;
    fields[count++] = *field;
    if (colon == std::string_view::npos) break;
    from = colon + 1;
  }
  if (count < 2) return std::nullopt;
  const long long hours = count == 3 ? fields[0] : 0;
  const long long minutes = fields[count - 2], seconds = fields[count - 1];
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + ms;
}

struct Timing {
  long long start = 0, end = 0;  // milliseconds
};

// Whether the line is a timing line: a time, "-->" and a time, perhaps followed by the text's
// position ("00:00:01,000 --> 00:00:02,500 X1:40"). Such a line is never speech, even when its
// times cannot be read.
bool IsTimingLine(std::string_view line) {
  const size_t arrow = line.find("-->");
  if (arrow == std::string_view::npos) return false;
  std::string_view right = Trimmed(line.substr(arrow + 3));
  right = right.substr(0, right.find_first_of(" \t"));
  return ShapedAsTime(Trimmed(line.substr(0, arrow))) && ShapedAsTime(right);
}

// The times of a timing line; nothing when they cannot be read.
std::optional<Timing> TimingOf(std::string_view line) {
  const size_t arrow = line.find("-->");
  std::string_view right = Trimmed(line.substr(arrow + 3));
  right = right.substr(0, right.find_first_of(" \t"));
  const std::optional<long long> start = TimeOf(Trimmed(line.substr(0, arrow)));
  const std::optional<long long> end = TimeOf(right);
  if (!start || !end) return std::nullopt;
  return Timing{*start, *end};
}

bool IsNumber(std::string_view s) {
  s = Trimmed(s);
  if (s.empty()) return false;
  for (char c : s) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The line without its markup: tags such as <i>, </b> and <font color="...">, and override
// blocks such as {\an8}.
std::string WithoutMarkup(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    const char after = i + 2 < line.size() ? line[i + 2] : '\0';
    const bool tag =
        c == '<' && (IsCapital(next) || IsSmall(next) || (next == '/' && after != '\0'));
    const bool block = c == '{' && next == '\\';
    if (tag || block) {
      const size_t close = line.find(tag ? '>' : '}', i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// The text without what stands in brackets or parentheses, which describes sounds.
std::string WithoutDescriptions(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[' || c == '(') {
      const size_t close = text.find(c == '[' ? ']' : ')', i);
      if (close != std::string_view::npos) {
        i = close;
        out += ' ';
        continue;
      }
    }
    out += c;
  }
  return out;
}

// The length of a speaker's label that opens the text: a name in capitals (two letters at
// least, with spaces, digits and a few signs) and a colon followed by a space, as in "ИВАН: "
// or "MAN 2: "; 0 when there is none.
size_t LabelLength(std::string_view text) {
  size_t capitals = 0;
  for (size_t i = 0; i < text.size() && i < 40; ++i) {
    const char c = text[i];
    if (c == ':') {
      const bool spaced = i + 1 == text.size() || IsSpace(text[i + 1]);
      return capitals >= 2 && spaced ? i + 1 : 0;
    }
    if (IsSmall(c)) return 0;
    if (IsCapital(c)) {
      ++capitals;
    } else if (!IsSpace(c) && !IsDigit(c) && c != '.' && c != '-' && c != '\'' && c != '#') {
      return 0;
    }
  }
  return 0;
}

bool OpensWithDash(std::string_view line) { return !line.empty() && IsDash(line.front()); }

// One speaker's words in a cue: the text of one or more lines, and whether it was marked as a
// new speaker's (by a dash or a label).
struct Speech {
  std::string text;
  bool marked = false;
};

// Where a second speaker's words begin in a line: at a dash with a space on each side after a
// sentence's end, as in "- Я принесу! - Нет, я принесу!"; npos when nowhere after `from`.
size_t SecondSpeakerAt(std::string_view line, size_t from) {
  for (size_t i = from + 2; i + 1 < line.size(); ++i) {
    if (!IsDash(line[i]) || !IsSpace(line[i - 1]) || !IsSpace(line[i + 1])) continue;
    const std::string_view before = Trimmed(line.substr(from, i - from));
    if (before.empty()) continue;
    const char c = before.back();
    if (c == '.' || c == '!' || c == '?' || c == '\x85') return i;
  }
  return std::string_view::npos;
}

// The speeches of a cue: a new one begins at each line that opens with a dash or a speaker's
// label, and at a second speaker's dash inside a line; the dash, the label and the
// descriptions are left out.
std::vector<Speech> SpeechesOf(const std::vector<std::string>& lines) {
  std::vector<Speech> speeches;
  for (const std::string& raw : lines) {
    const std::string_view whole = Trimmed(raw);
    for (size_t from = 0; from < whole.size();) {
      const size_t next = SecondSpeakerAt(whole, from);
      std::string_view line = Trimmed(whole.substr(from, next - from));
      from = next;
      if (line.empty()) continue;
      bool marked = false;
      if (OpensWithDash(line)) {
        line.remove_prefix(1);
        marked = true;
      }
      std::string words = WithoutDescriptions(line);
      std::string_view rest = Trimmed(words);
      if (const size_t label = LabelLength(rest); label > 0) {
        rest = Trimmed(rest.substr(label));
        marked = true;
      }
      if (marked || speeches.empty()) {
        speeches.push_back({std::string(rest), marked});
      } else {
        speeches.back().text.append(" ").append(rest);
      }
    }
  }
  return speeches;
}

// Whether the text ends a sentence: its last character that is not a space is one of . ! ? …
bool EndsSentence(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return true;
  const char c = text.back();
  return c == '.' || c == '!' || c == '?' || c == '\x85';
}

bool EndsWithEllipsis(std::string_view text) {
  return text.ends_with("...") || text.ends_with('\x85');
}
bool OpensWithEllipsis(std::string_view text) {
  return text.starts_with("...") || text.starts_with('\x85');
}
bool IsDot(char c) { return c == '.' || c == '\x85'; }

// A sentence carried over from one cue to the next ("берут по доллару..." and "...и по центу
// за каждую") joined into one, without the marks at the join.
void JoinCarriedOver(std::string& text, std::string_view next) {
  while (!text.empty() && (IsDot(text.back()) || IsSpace(text.back()))) text.pop_back();
  while (!next.empty() && (IsDot(next.front()) || IsSpace(next.front()))) next.remove_prefix(1);
  if (!next.empty()) text.append(" ").append(next);
}

}  // namespace

namespace {

// Turns cues into replies: a cue carries on the reply before it or begins new ones, and a long
// pause ends the dialogue.
class CueReader {
 public:
  CueReader(Dialogues& out, double gapSeconds)
      : out_(out), gapMs_(static_cast<long long>(gapSeconds * 1000)) {}

  void Cue(const Timing& timing, const std::vector<std::string_view>& lines) {
    std::vector<std::string> cue;
    cue.reserve(lines.size());
    for (std::string_view line : lines) cue.push_back(WithoutMarkup(line));
    std::vector<Speech> speeches = SpeechesOf(cue);
    std::erase_if(speeches, [](const Speech& s) { return Trimmed(s.text).empty(); });
    if (speeches.empty()) return;  // only sounds, or nothing

    if (!first_ && timing.start - lastEnd_ > gapMs_) {
      out_.Add(pending_);
      pending_.clear();
      out_.EndDialogue();
    }
    first_ = false;
    lastEnd_ = timing.end;
    for (size_t k = 0; k < speeches.size(); ++k) {
      const std::string_view words = Trimmed(speeches[k].text);
      const bool carriesOn = k == 0 && !speeches[k].marked && !pending_.empty() &&
                             !EndsSentence(pending_) && IsSmall(words.front());
      if (carriesOn) {
        pending_.append(" ").append(words);
      } else if (k == 0 && EndsWithEllipsis(pending_) && OpensWithEllipsis(words)) {
        JoinCarriedOver(pending_, words);
      } else {
        out_.Add(pending_);
        pending_.assign(words);
      }
    }
  }

  void End() {
    out_.Add(pending_);
    out_.EndDialogue();
  }

 private:
  Dialogues& out_;
  const long long gapMs_;
  std::string pending_;  // the reply that a cue may still carry on
  bool first_ = true;
  long long lastEnd_ = 0;
};

}  // namespace

SourceOutcome ReadSubtitles(std::string bytes, Dialogues& out, double gapSeconds) {
  const std::string head = bytes.substr(0, kSignatureBytes);
  const DecodedText decoded = DecodeSourceText(std::move(bytes));
  const std::string& text = decoded.text;
  if (IsNotText(head, text)) return SourceOutcome::Unreadable(FsError::NotText);
  CueReader reader(out, gapSeconds);
  // A cue's text runs from its timing line to the next one, without the next cue's number
  // just before that. A timing line whose times cannot be read is skipped: its text is taken
  // as following the cue before it without a pause.
  std::optional<Timing> timing;
  std::vector<std::string_view> lines;
  bool any = false;
  size_t lineNumber = 0, skipped = 0, firstSkipped = 0;
  for (size_t at = 0; at < text.size();) {
    const std::string_view line = NextAnyLine(text, at);
    ++lineNumber;
    if (!IsTimingLine(line)) {
      if (timing) lines.push_back(line);
      continue;
    }
    any = true;
    std::optional<Timing> next = TimingOf(line);
    if (!next) {
      if (skipped++ == 0) firstSkipped = lineNumber;
      const long long end = timing ? timing->end : 0;
      next = Timing{end, end};
    }
    if (timing) {
      if (!lines.empty() && IsNumber(lines.back())) lines.pop_back();
      reader.Cue(*timing, lines);
    }
    timing = next;
    lines.clear();
  }
  if (!any) return SourceOutcome::Wrong("it holds no subtitle timing line (00:00:01,000 --> ...)");
  reader.Cue(*timing, lines);
  reader.End();
  SourceOutcome outcome;
  outcome.decision = decoded.decision;
  if (skipped > 0) {
    const std::string count = std::to_string(skipped), first = std::to_string(firstSkipped);
    outcome.warning = count + (skipped == 1 ? " timing line" : " timing lines") +
                      " could not be read and " + (skipped == 1 ? "was" : "were") +
                      " skipped (the first on line " + first +
                      "); the text after each is taken as going on from the subtitle before";
    outcome.shownWarning = "Строки времени, которые не удалось прочитать, пропущены: " + count +
                           " (первая — в строке " + first +
                           "). Текст после каждой из них считается продолжением предыдущего "
                           "субтитра.";
  }
  return outcome;
}

}  // namespace pvx
