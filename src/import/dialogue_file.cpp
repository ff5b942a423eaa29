#include "import/dialogue_file.h"

#include <algorithm>
#include <utility>

#include "common/cp1251.h"
#include "common/text_file.h"

namespace pvx {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool HasMultiByte(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// True when the bytes are to be read as UTF-8; *bom is set when they start with the mark.
bool IsUtf8Dialogue(std::string_view bytes, bool* bom) {
  *bom = bytes.substr(0, kBom.size()) == kBom;
  // Windows-1251 Cyrillic text is almost never valid UTF-8, so a file that is valid UTF-8
  // and not plain ASCII was written as UTF-8.
  return *bom || (HasMultiByte(bytes) && IsValidUtf8(bytes));
}

}  // namespace

std::string DecodeDialogue(std::string_view bytes) {
  bool bom = false;
  if (!IsUtf8Dialogue(bytes, &bom)) return std::string(bytes);
  return Utf8ToCp1251(bytes.substr(bom ? kBom.size() : 0));
}

void DialogueText::Assign(std::string bytes) {
  bool bom = false;
  text = IsUtf8Dialogue(bytes, &bom)
             ? Utf8ToCp1251(std::string_view(bytes).substr(bom ? kBom.size() : 0))
             : std::move(bytes);
  lines.clear();
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\r')) + 1);
  // A line ends at CR LF or at a lone CR; a lone LF belongs to the line; the last line may
  // lack its end.
  const std::string_view all = text;
  size_t start = 0;
  for (size_t cr = all.find('\r'); cr != std::string_view::npos; cr = all.find('\r', start)) {
    lines.push_back(all.substr(start, cr - start));
    start = cr + 1;
    if (start < all.size() && all[start] == '\n') ++start;
  }
  if (start < all.size()) lines.push_back(all.substr(start));
}

FsError ReadDialogue(const std::filesystem::path& path, DialogueText& out) {
  std::string bytes;
  const FsError e = ReadFile(path, bytes);
  out.Assign(e == FsError::None ? std::move(bytes) : std::string());
  return e;
}

std::string_view TrimSpaces(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

LineKind ClassifyLine(std::string_view line) {
  if (line == "-----") return LineKind::Separator;
  const std::string_view core = TrimSpaces(line);
  if (core.empty() || core == "0") return LineKind::Ignored;
  return LineKind::Utterance;
}

std::string_view ApplyDashRule(std::string_view line) {
  if (line.size() > 2 && TrimSpaces(line.substr(0, 2)) == "-") return TrimSpaces(line).substr(1);
  return line;
}

}  // namespace pvx
