// A base's two files read and changed together: the pairs of files the program keeps (the
// base files of a folder, the backups and the staging copies in the application folder), and
// their commit as one change (common/file_commit.h).
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/places.h"
#include "common/env.h"

namespace pvx {

struct PairNames {
  std::string_view sent;
  std::string_view word;
};
inline constexpr PairNames kBaseFiles{kSentList, kWordList};
inline constexpr PairNames kBackupFiles{kSentBackup, kWordBackup};
inline constexpr PairNames kStagingFiles{kSentStaging, kWordStaging};

// The two files of a pair in one folder.
struct PairPaths {
  std::filesystem::path folder;
  std::filesystem::path sent;
  std::filesystem::path word;
};

// The pair `names` in `folder`, found without regard to letter case.
PairPaths PairIn(const std::filesystem::path& folder, PairNames names);

// Replaces both files of the pair together: after a crash at any instant the folder, once
// recovered, holds both old files or both new ones.
FsError CommitPair(const PairPaths& pair, std::span<const std::string_view> sentParts,
                   std::span<const std::string_view> wordParts, Env& env = Env::Default());
FsError CommitPair(const PairPaths& pair, std::string_view sent, std::string_view word,
                   Env& env = Env::Default());

// Removes both files of the pair together.
FsError RemovePair(const PairPaths& pair, Env& env);

// What copying a pair came to: the reading of each source file, and the writing.
struct PairCopy {
  FsError word = FsError::None;
  FsError sent = FsError::None;
  FsError write = FsError::None;
};

// Copies both files of `from` byte for byte over those of `to`, together. When a source file
// cannot be read nothing is written, unless `removeUnread`: then the target of each file that
// cannot be read is removed and the other file is copied, in the same commit.
PairCopy CopyPair(const PairPaths& from, const PairPaths& to, bool removeUnread,
                  Env& env = Env::Default());

// Keeps a stored base's files as they are before an import adds to it: copies them over the
// staging copies, SentList.bk1 and WordList.bk1, in `keepIn` (the folder the stored bases are
// in). Both the import dialog and the import tool do this.
PairCopy KeepBeforeImport(const PairPaths& stored, const std::filesystem::path& keepIn,
                          Env& env);

}  // namespace pvx
