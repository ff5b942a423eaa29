/*
 * Builds the paths of a base's two files and hands each write, removal or copy of the pair to
 * CommitFiles as one change in the pair's folder, with kPairFiles as the names recovery may take
 * from a change record. CopyPair reads both sources before anything is written, and
 * KeepBeforeImport is CopyPair aimed at the staging pair in another folder.
 */
#include "base/pair_commit.h"

#include "common/file_commit.h"
#include "common/text_file.h"

namespace pvx {

PairPaths PairIn(const std::filesystem::path& folder, PairNames names) {
  const Places in(folder);
  return {folder, in.AppFile(names.sent), in.AppFile(names.word)};
}

FsError CommitPair(const PairPaths& pair, std::span<const std::string_view> sentParts,
                   std::span<const std::string_view> wordParts, Env& env) {
  // Each change is a target path, its content parts and a removal flag; false here writes the
  // given parts.
  const FileChange changes[] = {
      {pair.sent, {sentParts.begin(), sentParts.end()}, false},
      {pair.word, {wordParts.begin(), wordParts.end()}, false},
  };
  return CommitFiles(pair.folder, changes, kPairFiles, env);
}

FsError CommitPair(const PairPaths& pair, std::string_view sent, std::string_view word, Env& env) {
  return CommitPair(pair, std::span<const std::string_view>(&sent, 1),
                    std::span<const std::string_view>(&word, 1), env);
}

FsError RemovePair(const PairPaths& pair, Env& env) {
  const FileChange gone[] = {{pair.sent, {}, true}, {pair.word, {}, true}};
  return CommitFiles(pair.folder, gone, kPairFiles, env);
}

PairCopy CopyPair(const PairPaths& from, const PairPaths& to, bool removeUnread, Env& env) {
  PairCopy outcome;
  std::string sent, word;
  // Both read results are kept in the outcome, so a caller can tell which source failed even when
  // nothing is written.
  outcome.word = ReadFile(from.word, word);
  outcome.sent = ReadFile(from.sent, sent);
  const bool whole = outcome.word == FsError::None && outcome.sent == FsError::None;
  if (!whole && !removeUnread) return outcome;
  // A source that could not be read becomes a removal of its target, so with removeUnread and both
  // reads failing both targets are removed in one commit.
  const FileChange changes[] = {
      {to.word, {word}, outcome.word != FsError::None},
      {to.sent, {sent}, outcome.sent != FsError::None},
  };
  outcome.write = CommitFiles(to.folder, changes, kPairFiles, env);
  return outcome;
}

PairCopy KeepBeforeImport(const PairPaths& stored, const std::filesystem::path& keepIn, Env& env) {
  return CopyPair(stored, PairIn(keepIn, kStagingFiles), false, env);
}

}  // namespace pvx
