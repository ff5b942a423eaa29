#include "settings/seed_split.h"

#include <vector>

#include "common/conversions.h"
#include "common/file_commit.h"
#include "common/text_file.h"

namespace pvx {

SeedSplitOutcome SeedSplit(const Places& places, std::string_view container, Env& env) {
  SeedSplitOutcome outcome;
  const auto folder = places.AppFile(kDefaultBaseFolder);
  EntryInfo info;
  if (const FsError seen = env.Inspect(folder, info); seen != FsError::FileNotFound) {
    outcome.failure = seen == FsError::None ? FsError::FolderExists : seen;
    return outcome;
  }

  // The keyword lines up to the second "//", the sentences after it; a read past the end stops
  // the split with what has been read.
  Lines keywords, sentences;
  FsError ended = FsError::FileNotFound;  // the split always ends in a failure
  TextReader reader(container);
  std::string line;
  reader.ReadLine(line);  // the first "//"
  for (;;) {
    if (!reader.ReadLine(line)) {
      ended = FsError::Other;
      break;
    }
    if (line == "//" && !outcome.seedFlag) {
      outcome.seedFlag = true;  // the sentence list is made from here on, even if empty
      continue;
    }
    (outcome.seedFlag ? sentences : keywords).push_back(line);
    if (reader.AtEnd()) break;
  }

  // The folder is made with its files whole, or not at all.
  const std::string wordText = JoinLines(keywords), sentText = JoinLines(sentences);
  std::vector<FileChange> files{{std::string(kWordList), {wordText}, false}};
  if (outcome.seedFlag) files.push_back({std::string(kSentList), {sentText}, false});
  const FsError made = CreateFolderWithFiles(folder, files, env);
  outcome.failure = made != FsError::None ? made : ended;
  return outcome;
}

}  // namespace pvx
