/*
 * Takes snapshots of the base-file pairs of an application folder as fingerprint text, so tests
 * can compare states, list stray files and record states during commits. PairsOf fingerprints the
 * fixed places and each folder named Base*. PairsText and ParsePairs turn that map into lines and
 * back. NotingEnv runs FaultEnv's RemoveFile and Rename and takes a snapshot after a successful
 * removal of the commit record or a keepExisting rename.
 */
#include "support/pair_states.h"

#include <cstdio>

#include "base/pair_commit.h"
#include "common/file_commit.h"
#include "common/text_file.h"

namespace pvx::test {

namespace fs = std::filesystem;

namespace {

std::string Fingerprint(const fs::path& sent, const fs::path& word) {
  std::string out;
  // An unreadable file gives "-". A file that is read gives its hash, padded to 16 hex digits,
  // then "/" and its byte count.
  for (const fs::path& f : {sent, word}) {
    std::string bytes;
    const bool present = ReadFile(f, bytes) == FsError::None;
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>()(bytes));
    if (!out.empty()) out += ":";
    out += present ? std::string(hex) + "/" + std::to_string(bytes.size()) : "-";
  }
  return out;
}

bool IsBaseFolder(const fs::directory_entry& entry) {
  std::error_code ec;
  // Any directory whose name begins with "Base" counts, for example "Base2".
  return entry.is_directory(ec) && entry.path().filename().string().rfind("Base", 0) == 0;
}

}  // namespace

Pairs PairsOf(const fs::path& app) {
  Pairs pairs;
  const auto add = [&](const std::string& place, const PairPaths& p) {
    const std::string f = Fingerprint(p.sent, p.word);
    // Places whose two files are both missing give exactly kNoPair and are left out.
    if (f != kNoPair) pairs[place] = f;
  };
  add("", PairIn(app, kBaseFiles));
  add("BAK", PairIn(app, kBackupFiles));
  add("bk1", PairIn(app, kStagingFiles));
  // An error while listing the folder ends the scan quietly, leaving only the fixed places.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(app, ec)) {
    if (IsBaseFolder(entry)) {
      add(entry.path().filename().string(), PairIn(entry.path(), kBaseFiles));
    }
  }
  return pairs;
}

// A missing place therefore compares equal to one whose files are both gone.
std::string PairAt(const Pairs& pairs, const std::string& place) {
  const auto it = pairs.find(place);
  return it == pairs.end() ? std::string(kNoPair) : it->second;
}

std::string PairsText(const Pairs& pairs) {
  std::string out;
  for (const auto& [place, f] : pairs) out += "<" + place + "> " + f + "\n";
  return out;
}

// Each "<place> pair" line goes back into the map, and "<> x" gives place "". Lines without a
// leading '<' and a "> " are skipped, as is a last line with no newline.
Pairs ParsePairs(const std::string& text) {
  Pairs pairs;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    if (end == std::string::npos) break;
    const std::string line = text.substr(pos, end - pos);
    const size_t close = line.find("> ");
    if (line.size() > 2 && line[0] == '<' && close != std::string::npos) {
      pairs[line.substr(1, close - 1)] = line.substr(close + 2);
    }
    pos = end + 1;
  }
  return pairs;
}

std::vector<std::string> Leftovers(const fs::path& app) {
  static const std::vector<std::string> kAppFiles{"SentList.dat", "WordList.dat", "SentList.BAK",
                                                  "WordList.BAK", "SentList.bk1", "WordList.bk1",
                                                  "PVX.ini"};
  std::vector<std::string> extra;
  // This listing, unlike the one in PairsOf, throws when the folder cannot be read.
  for (const auto& entry : fs::directory_iterator(app)) {
    const std::string name = entry.path().filename().string();
    if (IsBaseFolder(entry)) {
      for (const auto& inner : fs::directory_iterator(entry.path())) {
        const std::string file = inner.path().filename().string();
        // An append by the tool or a merge keeps the base as it was in staging copies there.
        if (file != "SentList.dat" && file != "WordList.dat" && file != "SentList.bk1" &&
            file != "WordList.bk1") {
          extra.push_back(name + "/" + file);
        }
      }
      continue;
    }
    bool known = false;
    for (const std::string& f : kAppFiles) known = known || name == f;
    if (!known) extra.push_back(name);
  }
  return extra;
}

FsError NotingEnv::RemoveFile(const fs::path& path) {
  const FsError e = FaultEnv::RemoveFile(path);
  // The snapshot is taken after the record file is gone. A failed or refused removal takes none.
  if (e == FsError::None && path.filename() == kCommitRecordName) states.push_back(PairsOf(app_));
  return e;
}

FsError NotingEnv::Rename(const fs::path& from, const fs::path& to, bool keepExisting) {
  const FsError e = FaultEnv::Rename(from, to, keepExisting);
  // Only renames with keepExisting are noted; other renames take no snapshot.
  if (e == FsError::None && keepExisting) states.push_back(PairsOf(app_));
  return e;
}

}  // namespace pvx::test
