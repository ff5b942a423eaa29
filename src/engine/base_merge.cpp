#include "engine/base_merge.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/line_list.h"
#include "engine/case_blind_table.h"
#include "engine/keyword_ids.h"

namespace pvx {

namespace {

constexpr uint32_t kNone = UINT32_MAX;

// Sentences by their exact text: "Привет" and "привет" are two sentences, and a link keeps
// the text it led to. Open addressing over the sentences' numbers, as CaseBlindTable does.
class ExactTable {
 public:
  explicit ExactTable(size_t count) {
    size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    slots_.assign(capacity, kNone);
    mask_ = capacity - 1;
  }
  // The slot of `text`: the number stored for it, or kNone to be filled in.
  template <typename TextOf>
  uint32_t& Slot(std::string_view text, TextOf textOf) {
    for (size_t i = std::hash<std::string_view>{}(text) & mask_;; i = (i + 1) & mask_) {
      uint32_t& s = slots_[i];
      if (s == kNone || textOf(s) == text) return s;
    }
  }

 private:
  std::vector<uint32_t> slots_;
  size_t mask_ = 0;
};

std::string_view KeywordOf(std::string_view line) { return line.substr(0, line.find('>')); }

// Whether text appended after `bytes` starts a line of its own.
bool EndsLine(std::string_view bytes) {
  return bytes.empty() || bytes.back() == '\r' || bytes.ends_with("\r\n");
}

void AppendId(std::string& out, uint32_t id) {
  char digits[16];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, id).ptr);
  out += '-';
}

}  // namespace

MergeCounts MergeBases(BaseBytes into, BaseBytes from, FilePieces& sentOut, FilePieces& wordOut) {
  MergeCounts counts;
  sentOut.Clear();
  wordOut.Clear();

  // The sentences: the other base's, each taken as the receiving base's last equal one (as
  // learning links a sentence it meets again) or appended once.
  const std::vector<std::string_view> intoSentences = ViewLines(into.sentences);
  const std::vector<std::string_view> fromSentences = ViewLines(from.sentences);
  std::vector<std::string_view> added;
  const auto textOf = [&](uint32_t n) {
    return n < intoSentences.size() ? intoSentences[n] : added[n - intoSentences.size()];
  };
  std::vector<uint32_t> newIdOf(fromSentences.size());  // from-base index -> merged id
  {
    ExactTable sentences(intoSentences.size() + fromSentences.size());
    for (uint32_t i = 0; i < intoSentences.size(); ++i) {
      sentences.Slot(intoSentences[i], textOf) = i;
    }
    for (size_t i = 0; i < fromSentences.size(); ++i) {
      uint32_t& slot = sentences.Slot(fromSentences[i], textOf);
      if (slot == kNone) {
        slot = static_cast<uint32_t>(intoSentences.size() + added.size());
        added.push_back(fromSentences[i]);
      }
      newIdOf[i] = slot + 1;
    }
  }
  const size_t mergedCount = intoSentences.size() + added.size();
  counts.sentences = added.size();
  sentOut.AddRun(into.sentences);
  if (!added.empty() && !EndsLine(into.sentences)) sentOut.AddText("\r\n");
  for (const std::string_view sentence : added) {
    sentOut.AddText(sentence);
    sentOut.AddText("\r\n");
  }

  // The receiving base's keywords, each by its first line, and its lines without ">".
  const std::vector<std::string_view> intoLines = ViewLines(into.keywords);
  CaseBlindTable keywordLine;
  keywordLine.Reserve(intoLines.size());
  const auto keywordOf = [&](uint32_t n) { return KeywordOf(intoLines[n]); };
  std::unordered_set<std::string_view> intoOthers;
  for (uint32_t i = 0; i < intoLines.size(); ++i) {
    const std::string_view line = intoLines[i];
    const size_t mark = line.find('>');
    if (mark == std::string_view::npos) {
      intoOthers.insert(line);
      continue;
    }
    uint32_t& first = keywordLine.Put(line.substr(0, mark), keywordOf);
    if (first == CaseBlindTable::kNone) first = i;
  }

  // The other base's keyword lines: ids for the receiving base's lines, collected as (line,
  // id) and written below, and new lines, written after all of the receiving base's. A stamp
  // per sentence tells the ids a line holds already: the line's number plus one.
  std::vector<std::pair<uint32_t, uint32_t>> extensions;
  std::string tail;
  std::vector<uint32_t> stamp(mergedCount + 1, 0);
  uint32_t newLineStamp = static_cast<uint32_t>(intoLines.size());
  LineReader fromReader(from.keywords);
  for (std::string_view line; fromReader.Next(line);) {
    const size_t mark = line.find('>');
    if (mark == std::string_view::npos) {
      if (intoOthers.insert(line).second) {
        tail.append(line).append("\r\n");
        ++counts.otherLines;
      }
      continue;
    }
    const uint32_t target = keywordLine.Find(line.substr(0, mark), keywordOf);
    if (target != CaseBlindTable::kNone) {
      VisitIds(line, mark, fromSentences.size(), [&](std::string_view, size_t id) {
        if (id != 0) extensions.emplace_back(target, newIdOf[id - 1]);
        return true;
      });
      continue;
    }
    const size_t start = tail.size();
    tail.append(line.substr(0, mark + 1));
    const uint32_t own = ++newLineStamp;
    size_t ids = 0;
    VisitIds(line, mark, fromSentences.size(), [&](std::string_view, size_t id) {
      if (id == 0) return true;
      const uint32_t merged = newIdOf[id - 1];
      if (stamp[merged] == own) return true;
      stamp[merged] = own;
      AppendId(tail, merged);
      ++ids;
      return true;
    });
    if (ids == 0) {  // no id named a sentence: nothing to link
      tail.resize(start);
      continue;
    }
    tail += "\r\n";
    counts.links += ids;
    ++counts.keywordLines;
  }

  // The receiving base's lines, runs of unchanged ones as they stand.
  std::stable_sort(extensions.begin(), extensions.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const char* run = into.keywords.data();
  const char* const end = run + into.keywords.size();
  std::string line;
  for (size_t e = 0; e < extensions.size();) {
    const uint32_t index = extensions[e].first;
    const std::string_view old = intoLines[index];
    const size_t mark = old.find('>');
    const uint32_t own = index + 1;
    VisitIds(old, mark, intoSentences.size(), [&](std::string_view, size_t id) {
      if (id != 0) stamp[id] = own;
      return true;
    });
    line.assign(old);
    size_t ids = 0;
    for (; e < extensions.size() && extensions[e].first == index; ++e) {
      const uint32_t id = extensions[e].second;
      if (stamp[id] == own) continue;
      stamp[id] = own;
      AppendId(line, id);
      ++ids;
    }
    if (ids == 0) continue;
    counts.links += ids;
    wordOut.AddRun(std::string_view(run, static_cast<size_t>(old.data() - run)));
    wordOut.AddText(line);
    wordOut.AddText("\r\n");
    // The line's own end mark, CR LF or a lone CR (or none at the end), is replaced too.
    run = old.data() + old.size();
    if (run != end && *run == '\r' && ++run != end && *run == '\n') ++run;
  }
  const std::string_view rest(run, static_cast<size_t>(end - run));
  wordOut.AddRun(rest);
  if (!tail.empty()) {
    if (!EndsLine(rest)) wordOut.AddText("\r\n");
    wordOut.AddText(tail);
  }
  return counts;
}

}  // namespace pvx
