#include "engine/keyword_line.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/id_value.h"

namespace pvx {

namespace {

constexpr size_t kLongLine = 256;  // from this length a line's values are kept, once asked

constexpr uint64_t kLargestWhole = uint64_t{1} << 53;  // beyond it a double skips whole numbers

// Keeps a value that can equal a line number.
void KeepWhole(LineIds& ids, uint64_t whole) {
  if (whole < 1 || whole > kLargestWhole) return;
  if (ids.values) ids.values->Insert(whole, whole > ids.largest);
  if (whole > ids.largest) ids.largest = whole;
  ids.filter |= uint64_t{1} << LineIds::FilterBit(whole);
}

void Keep(LineIds& ids, double value) {
  if (!(value >= 1 && value <= static_cast<double>(kLargestWhole) && std::floor(value) == value)) {
    return;
  }
  KeepWhole(ids, static_cast<uint64_t>(value));
}

// The value of an id's text: plain digits (up to 15, all exact) read here, any other text
// through IdValue.
void KeepText(LineIds& ids, std::string_view text) {
  if (!text.empty() && text.size() <= 15) {
    uint64_t value = 0;
    bool digits = true;
    for (const char c : text) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (digits) {
      KeepWhole(ids, value);
      return;
    }
  }
  Keep(ids, IdValue(text));
}

// Reads the ids of `line` up to the first one with the value `id`: sets `linked` when there is
// one, and returns whether the line holds an id at all. An id of plain digits is read here;
// any other text goes through IdValue.
bool ScanLine(const std::string& line, size_t id, bool& linked) {
  const size_t mark = line.find('>');
  const char* p = line.data() + (mark == std::string::npos ? 0 : mark + 1);
  const char* const end = line.data() + line.size();
  const auto wanted = static_cast<uint64_t>(id);
  bool any = false;
  const char* start = p;
  uint64_t value = 0;
  bool digits = true;
  for (; p != end; ++p) {
    const char c = *p;
    if (c != '-') {
      if (c >= '0' && c <= '9') {
        value = value * 10 + static_cast<uint64_t>(c - '0');
      } else {
        digits = false;
      }
      continue;
    }
    any = true;
    const size_t length = static_cast<size_t>(p - start);
    const bool equal = digits && length > 0 && length <= 15
                           ? value == wanted
                           : IdValue(std::string_view(start, length)) == static_cast<double>(id);
    if (equal) {
      linked = true;
      break;
    }
    start = p + 1;
    value = 0;
    digits = true;
  }
  return any;
}

}  // namespace

void LineIds::Read(const std::string& line, bool keepAll) {
  const std::string_view rest = std::string_view(line).substr(line.find('>') + 1);
  hasId = false;
  largest = 0;
  filter = 0;
  values.reset();
  if (keepAll) values = std::make_unique<IdSet>();
  size_t start = 0;
  for (size_t dash = rest.find('-'); dash != std::string_view::npos; dash = rest.find('-', start)) {
    hasId = true;
    KeepText(*this, rest.substr(start, dash - start));
    start = dash + 1;
  }
  if (start < rest.size()) {
    tail = std::make_unique<std::string>(rest.substr(start));
  } else {
    tail.reset();
  }
  length = static_cast<uint32_t>(line.size());
}

void FileId(std::string& line, LineIds* ids, size_t id, bool& found, bool& linked) {
  if (ids) {
    if (ids->length != line.size()) ids->Read(line, false);
    found = found || ids->hasId;
    // A new sentence's id lies beyond every id of the line: only an id that may be there is
    // looked for, in a long line among all its values, kept from the first time on.
    if (!linked && ids->hasId && id <= ids->largest && ids->MayHold(id)) {
      if (line.size() < kLongLine) {
        ScanLine(line, id, linked);
      } else {
        if (!ids->values) ids->Read(line, true);
        linked = ids->values->Contains(id);
      }
    }
  } else {
    found = ScanLine(line, id, linked) || found;
  }
  if (linked) return;
  char digits[24];
  const std::string_view text(
      digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, id).ptr - digits));
  line += text;
  line += '-';
  if (!ids) return;
  if (!ids->tail) {
    KeepWhole(*ids, id);  // the id as written is the whole of the new id
  } else {
    *ids->tail += text;
    Keep(*ids, IdValue(*ids->tail));
    ids->tail.reset();
  }
  ids->hasId = true;
  ids->length = static_cast<uint32_t>(line.size());
}

}  // namespace pvx
