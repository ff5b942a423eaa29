// Read-only lists of lines, whether held as strings (Lines) or as views into a file's bytes,
// so that a tool can read a large file's lines without copying each one.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "common/text_file.h"

namespace pvx {

// Whether `bytes` end their lines with LF alone (no CR anywhere, an LF somewhere): such a file
// is read by LF, and written back with CR LF.
bool HasLfLineEnds(std::string_view bytes);

// The lines of `bytes` by the line rules of SplitLines, as views into `bytes`.
std::vector<std::string_view> ViewLines(std::string_view bytes);

// The number of lines SplitLines would give.
size_t CountLines(std::string_view bytes);

// Reads the lines of a file's bytes one by one, by the line rules of SplitLines, telling for
// each whether it ends in CR LF: a run of such lines can be copied as it stands. This is the
// one place where the line rules are carried out.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes);
  // The next line, or false after the last.
  bool Next(std::string_view& line);
  // Whether the line last read ends in CR LF (not a lone CR, nor the end of the bytes).
  bool EndsInCrLf() const { return crlf_; }
  // Where the text after the line last read begins.
  const char* Position() const { return p_; }

 private:
  const char* p_;
  const char* end_;
  char mark_;  // the character that ends a line: CR, or LF in a file without any CR
  bool crlf_ = false;
};

// Either kind of list, for functions that only read lines. Refers to the list it was made
// from, which must outlive it.
class LineList {
 public:
  LineList(const Lines& lines) : lines_(&lines), size_(lines.size()) {}  // NOLINT: implicit
  LineList(std::span<const std::string_view> views)                      // NOLINT: implicit
      : views_(views), size_(views.size()) {}
  LineList(const std::vector<std::string_view>& views)  // NOLINT: implicit
      : LineList(std::span<const std::string_view>(views)) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view operator[](size_t i) const {
    return lines_ ? std::string_view((*lines_)[i]) : views_[i];
  }

 private:
  const Lines* lines_ = nullptr;
  std::span<const std::string_view> views_;
  size_t size_ = 0;
};

}  // namespace pvx
