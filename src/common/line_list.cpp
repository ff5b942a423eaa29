#include "common/line_list.h"

#include <cstring>

namespace pvx {

size_t CountLines(std::string_view bytes) {
  // Every CR ends a line; text after the last one is a line of its own, unless it is the LF of
  // a CR LF.
  size_t lines = 0;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p != end) {
    ++lines;
    const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - p));
    if (!cr) break;
    p = static_cast<const char*>(cr) + 1;
    if (p != end && *p == '\n') ++p;
  }
  return lines;
}

bool LineReader::Next(std::string_view& line) {
  if (p_ == end_) return false;
  const void* cr = std::memchr(p_, '\r', static_cast<size_t>(end_ - p_));
  if (!cr) {
    line = std::string_view(p_, static_cast<size_t>(end_ - p_));
    p_ = end_;
    crlf_ = false;
    return true;
  }
  const char* const c = static_cast<const char*>(cr);
  line = std::string_view(p_, static_cast<size_t>(c - p_));
  p_ = c + 1;
  crlf_ = p_ != end_ && *p_ == '\n';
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
