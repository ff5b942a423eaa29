#include "engine/forget.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "common/line_list.h"
#include "engine/keyword_ids.h"

namespace pvx {

Forgetting::Forgetting(size_t sentenceCount, std::vector<size_t> ids)
    : sentenceCount_(sentenceCount), ids_(std::move(ids)) {
  std::erase_if(ids_, [&](size_t id) { return id < 1 || id > sentenceCount_; });
  std::sort(ids_.begin(), ids_.end());
  ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
}

size_t Forgetting::NewIdAmongMany(size_t id) const {
  const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
  if (at != ids_.end() && *at == id) return 0;
  return id - static_cast<size_t>(at - ids_.begin());
}

Forgetting::Fate Forgetting::KeywordLine(std::string_view line, std::string& out,
                                         ForgetCounts& counts) const {
  if (ids_.empty()) return Fate::Same;
  const size_t mark = line.find('>');
  if (mark == std::string_view::npos) return Fate::Same;

  // Only a line with an id of a sentence from the first forgotten one on changes; most lines
  // are passed over after this scan.
  const size_t smallest = ids_.front();
  bool touched = false;
  VisitIds(line, mark, sentenceCount_, [&](std::string_view, size_t id) {
    touched = id >= smallest;
    return !touched;
  });
  if (!touched) return Fate::Same;

  out.clear();
  out.append(line.data(), mark + 1);
  size_t kept = 0, dropped = 0;
  const size_t tail = VisitIds(line, mark, sentenceCount_, [&](std::string_view text, size_t id) {
    const size_t newId = id == 0 ? 0 : NewId(id);
    if (id != 0 && newId == 0) {
      ++dropped;
      return true;
    }
    ++kept;
    if (newId != id) {
      char digits[24];
      out.append(digits, std::to_chars(digits, digits + sizeof digits, newId).ptr);
    } else {
      out += text;
    }
    out += '-';
    return true;
  });
  counts.ids += dropped;
  if (kept == 0) {  // a touched line lost at least one id
    ++counts.keywordLines;
    return Fate::Removed;
  }
  out += line.substr(tail);
  ++counts.rewritten;
  return Fate::Rewritten;
}

ForgetCounts ForgetSentences(Lines& sentences, Lines& keywords, std::vector<size_t> ids) {
  ForgetCounts counts;
  const Forgetting forgetting(sentences.size(), std::move(ids));
  const std::vector<size_t>& gone = forgetting.Ids();
  if (gone.empty()) return counts;

  // The sentence lines: every line after the first forgotten one moves up past the gaps.
  size_t to = gone.front() - 1;
  size_t next = 0;  // the next forgotten id, as an index into `gone`
  for (size_t from = to; from < sentences.size(); ++from) {
    if (next < gone.size() && gone[next] == from + 1) {
      ++next;
      continue;
    }
    if (to != from) sentences[to] = std::move(sentences[from]);
    ++to;
  }
  sentences.resize(to);
  counts.sentences = gone.size();

  ForgetInKeywordLines(forgetting, keywords, counts);
  return counts;
}

void ForgetInKeywordLines(const Forgetting& forgetting, Lines& keywords, ForgetCounts& counts) {
  std::string buffer;
  size_t to = 0;
  for (size_t from = 0; from < keywords.size(); ++from) {
    std::string& line = keywords[from];
    switch (forgetting.KeywordLine(line, buffer, counts)) {
      case Forgetting::Fate::Removed:
        continue;
      case Forgetting::Fate::Rewritten:
        line.swap(buffer);
        break;
      case Forgetting::Fate::Same:
        break;
    }
    if (to != from) keywords[to] = std::move(line);
    ++to;
  }
  keywords.resize(to);
}

bool UnlinkFromLine(std::string& line, size_t id, size_t sentenceCount) {
  const size_t mark = line.find('>');
  if (mark == std::string::npos || id == 0) return true;
  std::string out = line.substr(0, mark + 1);
  size_t kept = 0, dropped = 0;
  const size_t tail = VisitIds(line, mark, sentenceCount, [&](std::string_view text, size_t named) {
    if (named == id) {
      ++dropped;
    } else {
      ++kept;
      out += text;
      out += '-';
    }
    return true;
  });
  if (dropped == 0) return true;
  if (kept == 0) return false;
  out.append(line, tail);
  line.swap(out);
  return true;
}

namespace {

// Gives the lines of `bytes` to `out`, each followed by CR LF, as `fate` decides for each:
// fate(line, index) gives Same, Removed, or Rewritten with the new text in `rewritten`. Runs
// of lines that stay and end in CR LF are given as they stand.
template <typename FateOf>
void CopyLines(std::string_view bytes, FilePieces& out, const std::string& rewritten, FateOf fate) {
  out.Clear();
  out.Reserve(bytes.size() + bytes.size() / 8 + 64);  // an id spelt short ("1e3") may grow
  LineReader reader(bytes);
  const char* run = bytes.data();  // the start of the run of bytes that stand as they are
  size_t index = 0;
  for (std::string_view line; reader.Next(line); ++index) {
    const Forgetting::Fate f = fate(line, index);
    if (f == Forgetting::Fate::Same && reader.EndsInCrLf()) continue;
    out.AddRun(std::string_view(run, static_cast<size_t>(line.data() - run)));
    if (f != Forgetting::Fate::Removed) {
      out.AddText(f == Forgetting::Fate::Rewritten ? std::string_view(rewritten) : line);
      out.AddText("\r\n");
    }
    run = reader.Position();
  }
  out.AddRun(std::string_view(run, static_cast<size_t>(bytes.data() + bytes.size() - run)));
}

}  // namespace

ForgetCounts ForgetSentences(std::string_view sentBytes, std::string_view wordBytes,
                             const std::function<bool(std::string_view, size_t)>& forget,
                             FilePieces& sentOut, FilePieces& wordOut) {
  // The sentence lines first, counting them as they are read: the keyword lines need the count.
  std::vector<size_t> ids;
  size_t sentenceCount = 0;
  const std::string none;
  CopyLines(sentBytes, sentOut, none, [&](std::string_view line, size_t index) {
    sentenceCount = index + 1;
    if (!forget(line, index + 1)) return Forgetting::Fate::Same;
    ids.push_back(index + 1);
    return Forgetting::Fate::Removed;
  });

  ForgetCounts counts;
  const Forgetting forgetting(sentenceCount, std::move(ids));
  counts.sentences = forgetting.Ids().size();
  std::string buffer;
  CopyLines(wordBytes, wordOut, buffer, [&](std::string_view line, size_t) {
    return forgetting.KeywordLine(line, buffer, counts);
  });
  return counts;
}

}  // namespace pvx
