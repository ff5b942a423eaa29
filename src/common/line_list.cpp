#include "common/line_list.h"

#include <cstring>

namespace pvx {

bool HasLfLineEnds(std::string_view bytes) {
  return bytes.find('\r') == std::string_view::npos && bytes.find('\n') != std::string_view::npos;
}

LineReader::LineReader(std::string_view bytes)
    : p_(bytes.data()),
      end_(p_ + bytes.size()),
      mark_(bytes.find('\r') != std::string_view::npos ? '\r' : '\n') {}

size_t CountLines(std::string_view bytes) {
  // Each mark ends a line (the LF after a CR goes with it), and text after the last one is a
  // line of its own: the marks are counted, without the reader's work for each line.
  const char mark = bytes.find('\r') != std::string_view::npos ? '\r' : '\n';
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  size_t lines = 0;
  while (const void* found = std::memchr(p, mark, static_cast<size_t>(end - p))) {
    ++lines;
    p = static_cast<const char*>(found) + 1;
    if (mark == '\r' && p != end && *p == '\n') ++p;
  }
  return lines + (p != end ? 1 : 0);
}

bool LineReader::Next(std::string_view& line) {
  if (p_ == end_) return false;
  const void* found = std::memchr(p_, mark_, static_cast<size_t>(end_ - p_));
  if (!found) {
    line = std::string_view(p_, static_cast<size_t>(end_ - p_));
    p_ = end_;
    crlf_ = false;
    return true;
  }
  const char* const c = static_cast<const char*>(found);
  line = std::string_view(p_, static_cast<size_t>(c - p_));
  p_ = c + 1;
  crlf_ = mark_ == '\r' && p_ != end_ && *p_ == '\n';
  if (crlf_) ++p_;
  return true;
}

std::vector<std::string_view> ViewLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  lines.reserve(CountLines(bytes));
  LineReader reader(bytes);
  for (std::string_view line; reader.Next(line);) lines.push_back(line);
  return lines;
}

}  // namespace pvx
