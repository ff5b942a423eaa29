#include "base/opening.h"

#include <string>
#include <vector>

#include "base/places.h"
#include "common/cp1251.h"
#include "common/file_commit.h"

namespace pvx {

FsError OpenApplicationFolder(const std::filesystem::path& folder, FolderLock& lock, Env& env) {
  lock = FolderLock(env);
  if (const FsError e = lock.Take(folder); e != FsError::None) return e;
  const FsError e = RecoverFolder(folder, env);
  // Every stored base, so that a base that a crashed run was writing is whole before anything
  // reads it; one that another run is writing now is left to that run.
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
    if (base.Take(folder / name) == FsError::None) RecoverFolder(folder / name, env);
  }
  return e;
}

FsError OpenBaseFolder(const std::filesystem::path& folder, FolderLock& lock, Env& env) {
  lock = FolderLock(env);
  if (const FsError e = lock.Take(folder, kBaseLockWait); e != FsError::None) return e;
  return RecoverFolder(folder, env);
}

}  // namespace pvx
