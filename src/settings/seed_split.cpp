#include "settings/seed_split.h"

#include "common/conversions.h"
#include "common/text_file.h"

namespace pvx {

SeedSplitOutcome SeedSplit(const Places& places, std::string_view container) {
  SeedSplitOutcome outcome;
  const auto folder = places.AppFile(kDefaultBaseFolder);
  if (FsError e = MakeFolder(folder); e != FsError::None) {
    outcome.failure = e;
    return outcome;
  }
  // The output file is created (empty) when it is opened and written whole when it is closed.
  std::filesystem::path output = folder / kWordList;
  Lines lines;
  if (FsError e = ReplaceFile(output, ""); e != FsError::None) {
    outcome.failure = e;
    return outcome;
  }
  auto close = [&]() { return WriteLines(output, lines); };

  TextReader reader(container);
  std::string line;
  reader.ReadLine(line);  // the first "//"
  for (;;) {
    if (!reader.ReadLine(line)) {  // reading past the end
      const FsError e = close();
      outcome.failure = e != FsError::None ? e : FsError::Other;
      return outcome;
    }
    if (line == "//" && !outcome.seedFlag) {
      if (FsError e = close(); e != FsError::None) {
        outcome.failure = e;
        return outcome;
      }
      outcome.seedFlag = true;
      output = folder / kSentList;
      lines.clear();
      if (FsError e = ReplaceFile(output, ""); e != FsError::None) {
        outcome.failure = e;
        return outcome;
      }
      continue;
    }
    lines.push_back(line);
    if (reader.AtEnd()) break;
  }
  if (FsError e = close(); e != FsError::None) {
    outcome.failure = e;
    return outcome;
  }
  outcome.failure = FsError::FileNotFound;
  return outcome;
}

}  // namespace pvx
