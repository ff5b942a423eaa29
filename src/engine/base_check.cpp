/*
 * Checks and mends a base held as two line lists. FindFaults walks the sentences and then the
 * keyword lines, reporting each fault through a callback. CountBase tallies those reports by kind,
 * next to line and link counts. RepairBase rewrites the keyword list in place and then forgets
 * blank sentences. Repeated keywords are found with a CaseBlindTable that stores line indices and
 * reads their keywords back through KeywordsSeen.
 */
#include "engine/base_check.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/case_blind_table.h"
#include "engine/forget.h"
#include "engine/id_value.h"
#include "engine/keyword_ids.h"
#include "engine/sentence_links.h"

namespace pvx {

namespace {

bool Blank(std::string_view sentence) {
  return sentence.find_first_not_of(' ') == std::string_view::npos;
}

// The keywords of lines already taken, by their index, for finding repeats.
struct KeywordsSeen {
  // Indexed by the numbers stored in the table. In RepairBase these are positions after
  // compaction, so an entry must point at a line that has already been moved into place.
  LineList lines;
  std::string_view operator()(uint32_t index) const {
    const std::string_view line = lines[index];
    return line.substr(0, line.find('>'));
  }
};

}  // namespace

void FindFaults(LineList sentences, LineList keywords,
                const std::function<void(const Fault&)>& report) {
  for (size_t i = 0; i < sentences.size(); ++i) {
    if (Blank(sentences[i])) report({FaultKind::BlankSentence, i + 1, {}, 0});
  }
  CaseBlindTable seen;
  const KeywordsSeen keywordOf{keywords};
  for (size_t i = 0; i < keywords.size(); ++i) {
    const std::string_view line = keywords[i];
    const size_t mark = line.find('>');
    if (mark == std::string_view::npos) continue;
    // An empty keyword is reported alone: that line's ids and any repeat of it are not checked.
    if (mark == 0) {
      report({FaultKind::EmptyKeyword, i + 1, {}, 0});
      continue;
    }
    size_t named = 0;
    const std::string_view tail =
        line.substr(VisitIds(line, mark, sentences.size(), [&](std::string_view text, size_t id) {
          if (id != 0) {
            ++named;
          } else {
            report({PlainDigits(text) ? FaultKind::IdOutOfRange : FaultKind::MalformedId, i + 1,
                    std::string(text), 0});
          }
          return true;
        }));
    if (!tail.empty()) report({FaultKind::UnfinishedId, i + 1, std::string(tail), 0});
    // A line with no usable id is never entered in the table, so a later line with the same
    // keyword counts as the first, not as a repeat.
    if (named == 0) {
      report({FaultKind::NoId, i + 1, {}, 0});
      continue;
    }
    const std::string_view keyword = line.substr(0, mark);
    uint32_t& first = seen.Put(keyword, keywordOf);
    if (first == CaseBlindTable::kNone) {
      first = static_cast<uint32_t>(i);
    } else {
      report({FaultKind::RepeatedKeyword, i + 1, std::string(keyword), first + size_t{1}});
    }
  }
}

BaseStats CountBase(LineList sentences, LineList keywords) {
  BaseStats stats;
  stats.sentences = sentences.size();
  for (size_t i = 0; i < keywords.size(); ++i) {
    ++(keywords[i].find('>') == std::string_view::npos ? stats.otherLines : stats.keywordLines);
  }
  FindFaults(sentences, keywords, [&](const Fault& fault) {
    switch (fault.kind) {
      case FaultKind::BlankSentence:
        ++stats.blankSentences;
        break;
      case FaultKind::IdOutOfRange:
        ++stats.idsOutOfRange;
        break;
      case FaultKind::MalformedId:
      case FaultKind::UnfinishedId:
        ++stats.malformedIds;
        break;
      case FaultKind::NoId:
        ++stats.linesWithoutIds;
        break;
      case FaultKind::EmptyKeyword:
        ++stats.emptyKeywords;
        break;
      case FaultKind::RepeatedKeyword:
        ++stats.repeatedKeywordLines;
        break;
    }
  });
  SentenceLinks links;
  links.Build(keywords, sentences.size());
  stats.links = links.Count();
  // Ids run from 1 to the sentence count, and a sentence that no line names is unreached.
  for (size_t id = 1; id <= sentences.size(); ++id) {
    if (links.LinesOf(id).empty()) ++stats.unreachedSentences;
  }
  return stats;
}

RepairCounts RepairBase(Lines& sentences, Lines& keywords) {
  RepairCounts counts;
  // Taken before any sentence is forgotten, so ids are checked against the base as it was read.
  const size_t sentenceCount = sentences.size();
  CaseBlindTable seen;
  const KeywordsSeen keywordOf{keywords};
  // The sentences already on a line that later lines were merged into, made at the first merge.
  std::unordered_map<size_t, std::unordered_set<size_t>> merged;
  std::string buffer;
  // Keyword lines are compacted in place. `to` is where the next kept line goes, and lines that
  // are dropped or merged are simply not copied forward.
  size_t to = 0;
  for (size_t from = 0; from < keywords.size(); ++from) {
    std::string& line = keywords[from];
    const size_t mark = line.find('>');
    if (mark != std::string::npos) {
      if (mark == 0) {
        ++counts.emptyKeywords;
        continue;
      }
      // The ids that name a sentence, as they stand; the line is written anew only when some
      // text has to go.
      buffer.assign(line, 0, mark + 1);
      size_t named = 0, dropped = 0;
      const size_t tail =
          VisitIds(line, mark, sentenceCount, [&](std::string_view text, size_t id) {
            if (id == 0) {
              ++(PlainDigits(text) ? counts.idsOutOfRange : counts.malformedIds);
              ++dropped;
            } else {
              ++named;
              buffer += text;
              buffer += '-';
            }
            return true;
          });
      // A tail that stops before the end means there is text after the last '-', and it counts as
      // one dropped id.
      if (tail < line.size()) {
        ++counts.malformedIds;
        ++dropped;
      }
      if (named == 0) {
        ++counts.linesWithoutIds;
        continue;
      }
      // Lines without faulty ids keep their bytes, so well-formed ids are never rewritten.
      if (dropped > 0) line.swap(buffer);

      uint32_t& first = seen.Put(std::string_view(line).substr(0, mark), keywordOf);
      if (first != CaseBlindTable::kNone) {
        std::string& into = keywords[first];
        // The set of ids already on the target line is built only at its first merge, and later
        // merges reuse it. For example, "hi>1-" followed by "HI>2-1-" leaves "hi>1-2-".
        auto [entry, made] = merged.try_emplace(first);
        std::unordered_set<size_t>& there = entry->second;
        if (made) {
          VisitIds(into, into.find('>'), sentenceCount, [&](std::string_view, size_t id) {
            there.insert(id);
            return true;
          });
        }
        VisitIds(line, mark, sentenceCount, [&](std::string_view text, size_t id) {
          if (there.insert(id).second) {
            into += text;
            into += '-';
          }
          return true;
        });
        ++counts.mergedLines;
        continue;
      }
      // A new keyword's entry takes its compacted position, which is where the move below puts the
      // line.
      first = static_cast<uint32_t>(to);
    }
    if (to != from) keywords[to] = std::move(line);
    ++to;
  }
  keywords.resize(to);

  std::vector<size_t> blanks;
  for (size_t i = 0; i < sentences.size(); ++i) {
    if (Blank(sentences[i])) blanks.push_back(i + 1);
  }
  // Blank sentences are forgotten only after the keyword lines are cleaned and merged, and the
  // numbers passed count from 1.
  const ForgetCounts forgotten = ForgetSentences(sentences, keywords, std::move(blanks));
  counts.blankSentences = forgotten.sentences;
  counts.blankLinks = forgotten.ids;
  counts.linesOfBlanks = forgotten.keywordLines;
  return counts;
}

}  // namespace pvx
