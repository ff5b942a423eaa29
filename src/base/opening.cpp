#include "base/opening.h"

#include <string>
#include <vector>

#include "base/places.h"
#include "common/cp1251.h"
#include "common/file_commit.h"
#include "common/file_replace.h"

namespace pvx {

namespace {

// Settles a folder of ours, and removes the temporary files that earlier versions left beside
// its files (named after the file they were to replace).
FsError Settle(const std::filesystem::path& folder, bool leaveForeign, Env& env) {
  const FsError e = RecoverFolder(folder, kPairFiles, leaveForeign, env);
  std::vector<std::string> names;
  env.ListFolder(folder, names);
  for (const std::string& name : names) {
    for (const std::string_view file : kPairFiles) {
      if (IsEarlierTempName(name, file)) env.RemoveFile(folder / name);
    }
  }
  return e;
}

}  // namespace

FsError OpenApplicationFolder(const std::filesystem::path& folder, FolderLock& lock, Env& env) {
  lock = FolderLock(env);
  if (const FsError e = lock.Take(folder); e != FsError::None) return e;
  const FsError e = Settle(folder, false, env);
  // Every stored base, so that a base that a crashed run was writing is whole before anything
  // reads it; one that another run is writing now is left to that run. A record there that is
  // not followed stays until the user acts on that base, who is then told of it.
  std::vector<std::string> names;
  env.ListFolder(folder, names);
  const std::string prefix = Lower1251(kBasePrefix);
  for (const std::string& name : names) {
    if (Lower1251(name.substr(0, prefix.size())) != prefix) continue;
    EntryInfo info;
    if (env.Inspect(folder / name, info) != FsError::None || info.kind != EntryKind::Folder) {
      continue;
    }
    FolderLock base(env);
    if (base.Take(folder / name) == FsError::None) Settle(folder / name, true, env);
  }
  return e;
}

FsError OpenBaseFolder(const std::filesystem::path& folder, FolderLock& lock, Env& env) {
  lock = FolderLock(env);
  if (const FsError e = lock.Take(folder, kBaseLockWait); e != FsError::None) return e;
  return Settle(folder, false, env);
}

FsError OpenBaseForReading(const std::filesystem::path& folder, FolderLock& lock, Env& env) {
  lock = FolderLock(env);
  FsError told = FsError::None;  // a record set aside on the way
  for (int tries = 0;; ++tries) {
    if (const FsError e = lock.TakeShared(folder, kBaseLockWait); e != FsError::None) return e;
    EntryInfo info;
    if (env.Inspect(folder / kCommitRecordName, info) == FsError::FileNotFound || tries == 2) {
      break;
    }
    // A writer that ended before it was done: what it left is settled first, alone, and the
    // lock is then shared again.
    const FsError settled = OpenBaseFolder(folder, lock, env);
    if (settled == FsError::ForeignRecord) told = settled;
    if (settled == FsError::None || settled == FsError::ForeignRecord) continue;
    if (settled == FsError::Locked) return settled;
    // A folder that cannot be written (a read-only medium): a commit that was not made has
    // left the files as they were; one that was made cannot be finished here.
    if (const FsError e = lock.TakeShared(folder, kBaseLockWait); e != FsError::None) return e;
    if (CommitPending(folder, kPairFiles, env)) return FsError::PendingChange;
    break;
  }
  return told;
}

}  // namespace pvx
