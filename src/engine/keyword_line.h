// Filing a reply's id in a keyword line ("word>12-7-"), the way a learning step does, and a
// summary of a line's ids that spares a step from reading the whole line again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/id_set.h"

namespace pvx {

// What a learning step needs to know of a keyword line: whether it holds an id (a text ended by
// "-" after the first ">"), the largest value of its ids that are whole numbers from 1 up, a
// filter of those values (a value whose bit is clear is not among them), for a long line whose
// ids were asked after all the values, and the text after its last "-", which the next id
// written to the line is appended to ("xy" and "7-" make the id "xy7"). Small, as an import
// keeps one for every line.
struct LineIds {
  uint64_t largest = 0;
  uint64_t filter = 0;
  std::unique_ptr<IdSet> values;      // long lines only, once asked
  std::unique_ptr<std::string> tail;  // null when there is no text after the last "-"
  uint32_t length = 0;  // the line's length when the summary was made or last kept in step
  bool hasId = false;

  // Summarises `line`, which holds a ">", with all its values when `keepAll` is set.
  void Read(const std::string& line, bool keepAll);
  // Whether the value may be among the ids: false says it is not.
  bool MayHold(uint64_t value) const { return (filter >> FilterBit(value) & 1) != 0; }
  static unsigned FilterBit(uint64_t value) {
    return static_cast<unsigned>((value * 0x9E3779B97F4A7C15ull) >> 58);
  }
};

// Looks at one keyword line of the step's word: sets `found` when the line holds an id,
// `linked` when one of its ids has the value `id`, and appends "<id>-" unless `linked`. With
// `ids` (a summary of the line, kept in step here) the line is read only when the summary
// cannot tell.
void FileId(std::string& line, LineIds* ids, size_t id, bool& found, bool& linked);

}  // namespace pvx
