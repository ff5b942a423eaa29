#include "import/sources/subtitles.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/cp1251.h"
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

// A time of the form H:MM:SS,mmm (or with a period before the milliseconds), in milliseconds.
std::optional<long long> TimeOf(std::string_view s) {
  long long parts[4] = {0, 0, 0, 0};
  size_t part = 0;
  size_t digits = 0;
  for (char c : s) {
    if (IsDigit(c)) {
      if (++digits > 9) return std::nullopt;
      parts[part] = parts[part] * 10 + (c - '0');
    } else if (digits > 0 && ((part < 2 && c == ':') || (part == 2 && (c == ',' || c == '.')))) {
      ++part;
      digits = 0;
    } else {
      return std::nullopt;
    }
  }
  if (part < 2 || digits == 0) return std::nullopt;
  long long ms = parts[3];
  if (part == 3) {
    for (size_t d = digits; d < 3; ++d) ms *= 10;  // ",5" is half a second
  }
  return ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1000 + ms;
}

struct Timing {
  long long start = 0, end = 0;  // milliseconds
};

// A timing line: "00:00:01,000 --> 00:00:02,500", perhaps followed by the text's position.
std::optional<Timing> TimingOf(std::string_view line) {
  const size_t arrow = line.find("-->");
  if (arrow == std::string_view::npos) return std::nullopt;
  std::string_view right = Trimmed(line.substr(arrow + 3));
  right = right.substr(0, right.find(' '));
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

// The speeches of a cue: a new one begins at each line that opens with a dash or a speaker's
// label; the dash, the label and the descriptions are left out.
std::vector<Speech> SpeechesOf(const std::vector<std::string>& lines) {
  std::vector<Speech> speeches;
  for (const std::string& raw : lines) {
    std::string_view line = Trimmed(raw);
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
  return speeches;
}

// Whether the text ends a sentence: its last character that is not a space is one of . ! ? …
bool EndsSentence(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return true;
  const char c = text.back();
  return c == '.' || c == '!' || c == '?' || c == '\x85';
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
  const DecodedText decoded = DecodeSourceText(std::move(bytes));
  const std::string& text = decoded.text;
  CueReader reader(out, gapSeconds);
  // A cue's text runs from its timing line to the next one, without the next cue's number
  // just before that.
  std::optional<Timing> timing;
  std::vector<std::string_view> lines;
  bool any = false;
  for (size_t at = 0; at < text.size();) {
    const std::string_view line = NextAnyLine(text, at);
    const std::optional<Timing> next = TimingOf(line);
    if (!next) {
      if (timing) lines.push_back(line);
      continue;
    }
    any = true;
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
  SourceOutcome done;
  done.decision = decoded.decision;
  return done;
}

}  // namespace pvx
