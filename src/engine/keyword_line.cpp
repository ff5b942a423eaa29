#include "engine/keyword_line.h"

#include <cmath>
#include <string_view>

#include "engine/id_value.h"

namespace pvx {

namespace {

// Ids that cannot equal a line number are not kept.
void Keep(std::unordered_set<uint64_t>& values, double value) {
  if (value >= 1 && value <= 9007199254740992.0 && std::floor(value) == value) {
    values.insert(static_cast<uint64_t>(value));
  }
}

}  // namespace

void LineIds::Read(const std::string& line) {
  const std::string_view rest = std::string_view(line).substr(line.find('>') + 1);
  hasId = false;
  values.clear();
  size_t start = 0;
  for (size_t dash = rest.find('-'); dash != std::string_view::npos;
       dash = rest.find('-', start)) {
    hasId = true;
    Keep(values, IdValue(rest.substr(start, dash - start)));
    start = dash + 1;
  }
  tail.assign(rest.substr(start));
  length = line.size();
}

void FileId(std::string& line, LineIds* ids, size_t id, bool& found, bool& linked) {
  if (ids) {
    if (ids->length != line.size()) ids->Read(line);
    found = found || ids->hasId;
    if (ids->hasId && ids->values.count(id) != 0) linked = true;
  } else {
    const std::string_view rest = std::string_view(line).substr(line.find('>') + 1);
    const double wanted = static_cast<double>(id);
    size_t start = 0;
    for (size_t dash = rest.find('-'); dash != std::string_view::npos;
         dash = rest.find('-', start)) {
      found = true;
      if (IdValue(rest.substr(start, dash - start)) == wanted) {
        linked = true;
        break;
      }
      start = dash + 1;
    }
  }
  if (linked) return;
  const std::string text = std::to_string(id);
  line += text;
  line += '-';
  if (ids) {
    ids->tail += text;
    Keep(ids->values, IdValue(ids->tail));
    ids->tail.clear();
    ids->hasId = true;
    ids->length = line.size();
  }
}

}  // namespace pvx
