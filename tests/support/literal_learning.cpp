/*
 * Learns replies and pairs dialogue lines by going through the files at every step instead of
 * memory. LiteralUpdateBase extracts words from the question. On each pass it takes the biggest
 * word left, finds or appends the reply in the sentence list to get its 1-based number, and links
 * that number under the word in the keyword list. Each list is read and rewritten whole through
 * ReadList and WriteList. LiteralPairs normalises line ends, splits the text and walks it with one
 * cursor, pairing lines that are not ignored and cutting leading dashes.
 */
#include "support/literal_learning.h"

#include <algorithm>
#include <stdexcept>

#include "common/conversions.h"
#include "common/cp1251.h"
#include "common/text_file.h"
#include "engine/phrase.h"

namespace pvx::test {

namespace {

Lines ReadList(const std::filesystem::path& path) {
  Lines lines;
  const FsError e = ReadLines(path, lines);
  // A missing file counts as an empty list, and any other read error throws.
  if (e == FsError::FileNotFound) return {};
  if (e != FsError::None) throw std::runtime_error("cannot read " + path.string());
  return lines;
}

void WriteList(const std::filesystem::path& path, const Lines& lines) {
  if (WriteLines(path, lines) != FsError::None)
    throw std::runtime_error("cannot write " + path.string());
}

// Blank lines, and lines holding just "0" between spaces, are skipped by the pairing.
bool Ignored(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return true;
  return line.substr(first, line.find_last_not_of(' ') - first + 1) == "0";
}

// A hyphen, an en dash or an em dash, beside a space or a no-break space.
bool IsDash(char c) { return c == '-' || c == '\x96' || c == '\x97'; }
bool BesideDash(char c) { return c == ' ' || c == '\xA0'; }

// Cuts only the dash and a following no-break space: "- Hi " becomes " Hi", while " -Hi" becomes
// "Hi". Trailing spaces are trimmed only when a dash was cut, and lines of at most 2 bytes pass
// unchanged.
std::string Dash(std::string line) {
  if (line.size() <= 2) return line;
  size_t dash = std::string::npos;
  if (IsDash(line[0]) && BesideDash(line[1])) dash = 0;
  if (BesideDash(line[0]) && IsDash(line[1])) dash = 1;
  if (dash == std::string::npos) return line;
  line.erase(0, dash + 1);
  if (!line.empty() && line[0] == '\xA0') line.erase(0, 1);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

}  // namespace

void LiteralUpdateBase(const std::filesystem::path& folder, ConversationState& state,
                       const std::string& reply) {
  const auto sentPath = folder / "SentList.dat";
  const auto wordPath = folder / "WordList.dat";

  // 1. Word list from a copy of Question.
  ExtrWords(state, RemoveSigns(state.Question));
  // 2. Number of passes.
  const int passes = (state.ImportRunning && !state.TwoKeys) ? 1 : 2;
  // Set once a keyword line already holds the sentence number. It is not reset between passes, and
  // while it is set no number is appended.
  bool linked = false;
  // 3. Each pass.
  for (int pass = 1; pass <= passes; ++pass) {
    const std::string w = ExtrBiggest(state);
    // Stops when the biggest word left is shorter than 4 bytes or the question is empty. That pass
    // and any later ones then change no file.
    if (w.size() < 4 || state.Question.empty()) break;

    // Sentence step.
    Lines sentences;
    long id = 0;
    bool equal = false;
    for (const std::string& line : ReadList(sentPath)) {
      sentences.push_back(line);
      // The reply is matched case-insensitively only when RepeatCheck is on or no import runs;
      // otherwise it is always appended. When several lines match, the last one's number wins.
      if (state.RepeatCheck || !state.ImportRunning) {
        if (Lower1251(line) == Lower1251(reply)) {
          id = static_cast<long>(sentences.size());
          equal = true;
        }
      }
    }
    if (!equal) {
      sentences.push_back(reply);
      // id is the 1-based line number, so a reply appended to 5 lines gets 6.
      id = static_cast<long>(sentences.size());
    }
    WriteList(sentPath, sentences);

    // Keyword step.
    Lines keywords = ReadList(wordPath);
    bool found = false;
    for (std::string& line : keywords) {
      const std::string read = line;
      // A '>' whose preceding text equals w marks the word's line. The numbers after it are split
      // on '-', so "word>3-7-" yields 3 and then 7.
      for (size_t pos = 0; pos < read.size(); ++pos) {
        if (read[pos] != '>') continue;
        if (Lower1251(read.substr(0, pos)) != Lower1251(w)) continue;
        size_t start = pos + 1;
        for (size_t q = pos + 1; q < read.size(); ++q) {
          if (read[q] != '-') continue;
          found = true;
          if (LeadingNumber(read.substr(start, q - start)) == static_cast<double>(id)) {
            linked = true;
            break;
          }
          start = q + 1;
        }
        if (!linked) line += std::to_string(id) + "-";
      }
      if (found) break;
    }
    // The word has no line yet, so it gets one of its own, such as "word>6-".
    if (!found) keywords.push_back(w + ">" + std::to_string(id) + "-");
    WriteList(wordPath, keywords);

    // Removes the word just used, so that the next pass takes the next biggest.
    delBiggest(state);
  }
  // 4.
  state.Question = state.LastAnswer;
}

std::vector<std::pair<std::string, std::string>> LiteralPairs(const std::string& file) {
  // A file without a CR was written with LF line ends.
  std::string text = file;
  // Text with no CR at all has each LF turned into CR, so it splits as a file with CR ends would.
  if (text.find('\r') == std::string::npos) std::replace(text.begin(), text.end(), '\n', '\r');
  const Lines lines = SplitLines(text);
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t next = 0;
  // Advances the shared cursor past ignored lines, and returns false when the text runs out.
  auto readUtterance = [&](std::string& out) {
    while (next < lines.size()) {
      out = lines[next++];
      if (!Ignored(out)) return true;
    }
    return false;
  };
  while (next < lines.size()) {
    std::string question, answer;
    if (!readUtterance(question)) break;
    // A "-----" line restarts the pairing: in the question place it is skipped, and in the answer
    // place it drops the question read before it.
    if (question == "-----") continue;
    if (!readUtterance(answer)) break;
    if (answer == "-----") continue;
    pairs.emplace_back(Dash(question), Dash(answer));
  }
  return pairs;
}

}  // namespace pvx::test
