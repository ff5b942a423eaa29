#include "import/dialogue_file.h"

#include "common/cp1251.h"

namespace pvx {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool HasMultiByte(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

std::string DecodeDialogue(std::string_view bytes) {
  if (bytes.substr(0, kBom.size()) == kBom) return Utf8ToCp1251(bytes.substr(kBom.size()));
  // Windows-1251 Cyrillic text is almost never valid UTF-8, so a file that is valid UTF-8
  // and not plain ASCII was written as UTF-8.
  if (HasMultiByte(bytes) && IsValidUtf8(bytes)) return Utf8ToCp1251(bytes);
  return std::string(bytes);
}

FsError ReadDialogue(const std::filesystem::path& path, Lines& out) {
  out.clear();
  std::string bytes;
  FsError e = ReadFile(path, bytes);
  if (e != FsError::None) return e;
  std::string text = DecodeDialogue(bytes);
  bytes.clear();
  bytes.shrink_to_fit();
  out = SplitLines(text);
  return FsError::None;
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

std::string ApplyDashRule(std::string_view line) {
  if (line.size() > 2 && TrimSpaces(line.substr(0, 2)) == "-") {
    return std::string(TrimSpaces(line).substr(1));
  }
  return std::string(line);
}

}  // namespace pvx
