// Merging one base into another: every keyword-to-sentence link of both survives, by the text
// of its sentence. The receiving base's files stay as they are, line for line, and are only
// extended: a sentence of the other base that the receiving base holds (the same text, byte
// for byte) is stored once, the others are appended in their order; a keyword line of the
// other base whose keyword a line of the receiving base has (letter case disregarded, as
// replies match) adds its ids to that line, after the line's own, so that the receiving base's
// answers keep their priority; the other keyword lines are appended in their order. A line
// without ">" of the other base is appended unless the receiving base has the same line.
//
// Both bases are to be sound (engine/base_check.h): a faulty one is repaired first, so that
// no id is glued to the text after a line's last "-" and each keyword has one line.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/file_pieces.h"

namespace pvx {

// A base's two files as their bytes.
struct BaseBytes {
  std::string_view sentences;
  std::string_view keywords;
};

// A base's lines as views into its bytes (common/line_list.h), for a caller that has split
// them already, so that they are not split again.
struct BaseLines {
  std::vector<std::string_view> sentences;
  std::vector<std::string_view> keywords;
};

struct MergeCounts {
  size_t sentences = 0;     // appended
  size_t links = 0;         // ids added to keyword lines, those of the new lines included
  size_t keywordLines = 0;  // appended lines with ">"
  size_t otherLines = 0;    // appended lines without ">"
};

// Writes the merged files into `sentOut` and `wordOut`, which refer to the bytes of `into`
// (they must outlive the pieces). Merging a base with itself changes nothing. Each base has
// fewer than 2^32 sentences and the other base's sentence list is smaller than 4 GiB (a shared
// base is read up to 1 GiB).
MergeCounts MergeBases(const BaseBytes& into, const BaseBytes& from, FilePieces& sentOut,
                       FilePieces& wordOut);
// The same with the receiving base's lines, as ViewLines gives them; they are let go as soon as
// they have served.
MergeCounts MergeBases(BaseBytes into, BaseLines intoLines, BaseBytes from, FilePieces& sentOut,
                       FilePieces& wordOut);

}  // namespace pvx
