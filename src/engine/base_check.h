// Soundness of a base: its counts, the faults that readers have to pass over, and their repair.
// Works on the two lists in memory; reading and writing the files is the caller's.
//
// What counts as a fault: a blank sentence (empty or only spaces, never shown as a reply); an
// id that names no sentence (out of range when it is written in digits, malformed otherwise);
// text after a line's last "-" (an unfinished id, which the next id learned would be glued to);
// a keyword line none of whose ids names a sentence; an empty keyword (it never matches); and
// a keyword line whose keyword repeats that of an earlier line, letter case disregarded (only
// the first is ever extended by learning). A line without ">" is no keyword line and no fault:
// readers pass over it and learning keeps it, and so does the repair. Neither is an empty list.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "common/line_list.h"
#include "common/text_file.h"

namespace pvx {

struct BaseStats {
  size_t sentences = 0;
  size_t keywordLines = 0;  // lines with ">"
  size_t otherLines = 0;    // lines of the keyword list without ">"
  size_t links = 0;         // ids that name a sentence, on lines with a keyword
  size_t blankSentences = 0;
  size_t idsOutOfRange = 0;
  size_t malformedIds = 0;     // unfinished ones included
  size_t linesWithoutIds = 0;  // keyword lines none of whose ids names a sentence
  size_t emptyKeywords = 0;
  size_t repeatedKeywordLines = 0;  // lines whose keyword an earlier line has
  size_t unreachedSentences = 0;    // sentences that no keyword leads to
};

BaseStats CountBase(LineList sentences, LineList keywords);

enum class FaultKind {
  BlankSentence,
  IdOutOfRange,
  MalformedId,
  UnfinishedId,
  NoId,
  EmptyKeyword,
  RepeatedKeyword,
};

struct Fault {
  FaultKind kind;
  size_t line;         // line number from 1, in the sentence list for BlankSentence, else in the
                       // keyword list
  std::string text;    // the id's text, or the keyword of a repeated line
  size_t earlier = 0;  // RepeatedKeyword: the number of the line whose keyword it repeats
};

// Reports every fault, the sentence list's first, each list in line order.
void FindFaults(LineList sentences, LineList keywords,
                const std::function<void(const Fault&)>& report);

struct RepairCounts {
  size_t idsOutOfRange = 0;    // dropped
  size_t malformedIds = 0;     // dropped, unfinished ones included
  size_t linesWithoutIds = 0;  // removed
  size_t emptyKeywords = 0;    // lines removed
  size_t mergedLines = 0;      // lines merged into an earlier line of their keyword
  size_t blankSentences = 0;   // removed, with the ids that named them
  size_t blankLinks = 0;       // ids removed with the blank sentences
  size_t linesOfBlanks = 0;    // keyword lines removed as they linked only blank sentences

  bool Changed() const {
    return idsOutOfRange + malformedIds + linesWithoutIds + emptyKeywords + mergedLines +
               blankSentences >
           0;
  }
};

// Mends every fault FindFaults reports, in this order: drops the ids that name no sentence and
// the text after a line's last "-", removes keyword lines with an empty keyword or left without
// ids, merges each keyword's lines into its first (its ids, then those of the later lines that
// name other sentences, in the order they were first seen), and forgets the blank sentences,
// moving the later ids down. Ids that stay are not rewritten. A sound base is left unchanged.
RepairCounts RepairBase(Lines& sentences, Lines& keywords);

}  // namespace pvx
