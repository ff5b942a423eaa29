/*
 * Builds a seed container's lines from a keyword list and a sentence list, and packs a base folder
 * into one. PackSeed reads the two list files found through Places, passes them to SeedContainer
 * and writes its lines to `container`. Each failing step puts the reason in `error` and returns
 * false.
 */
#include "settings/seed_pack.h"

#include "base/places.h"

namespace pvx {

namespace {

constexpr std::string_view kMark = "//";

}  // namespace

std::optional<Lines> SeedContainer(const Lines& keywords, const Lines& sentences) {
  Lines out;
  // Room for the two "//" marks besides both lists.
  out.reserve(keywords.size() + sentences.size() + 2);
  out.emplace_back(kMark);
  for (const std::string& line : keywords) {
    if (line == kMark) return std::nullopt;
    out.push_back(line);
  }
  out.emplace_back(kMark);
  // Sentences equal to "//" need no check: once past the second mark, the split takes every line
  // as a sentence.
  out.insert(out.end(), sentences.begin(), sentences.end());
  return out;
}

bool PackSeed(const std::filesystem::path& baseFolder, const std::filesystem::path& container,
              std::string& error) {
  const Places inFolder(baseFolder);
  Lines keywords, sentences;
  // The keyword list is read first, and the first unreadable file stops the packing.
  for (auto [name, lines] : {std::pair{kWordList, &keywords}, std::pair{kSentList, &sentences}}) {
    const std::filesystem::path file = inFolder.AppFile(name);
    if (ReadLines(file, *lines) != FsError::None) {
      error = "cannot read " + file.string();
      return false;
    }
  }
  const std::optional<Lines> packed = SeedContainer(keywords, sentences);
  if (!packed) {
    error = "a keyword line reads \"//\"; the container could not be unpacked";
    return false;
  }
  if (WriteLines(container, *packed) != FsError::None) {
    error = "cannot write " + container.string();
    return false;
  }
  return true;
}

}  // namespace pvx
