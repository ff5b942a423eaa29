// Replacing a file by a new content without losing what the user set on it: its permission
// bits, its owner, and the symbolic link through which it is reached.
//
// The new content goes into a temporary file ".pvx-<16 hex digits>.tmp" in the folder of the
// file that is replaced, which is the end of the chain of symbolic links when the path names a
// link (the link stays and names the new content, as a careful editor writes it). The temporary
// file is written whole, given the permission bits and the owner of the file it replaces (a new
// file gets the permission bits the umask leaves), synced, and only then renamed over the file.
//
// A file this process may not write is not replaced behind its owner's back: one that no one
// may write, one the process has no right to write, and, unless the process runs as root,
// another user's file. Such a replacement fails with NoPermission before anything is written.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "common/env.h"

namespace pvx {

// The file that a replacement of a path replaces.
struct ReplaceTarget {
  std::filesystem::path file;  // the path with its symbolic links followed to their end
  bool exists = false;
  unsigned mode = 0;  // permission bits, owner and group of the existing file
  unsigned uid = 0;
  unsigned gid = 0;
};

// Where `path` leads through its symbolic links: the first entry of the chain that is not a
// link, or the missing end of a link.
FsError FollowLinks(Env& env, const std::filesystem::path& path, std::filesystem::path& out,
                    EntryInfo& info);

// Follows `path` through its symbolic links and checks that what it names may be replaced:
// a regular file that this process may write, or nothing yet (a file to be made). A folder or
// another kind of entry is Other.
FsError FindReplaceTarget(Env& env, const std::filesystem::path& path, ReplaceTarget& out);

// A temporary name in `folder` that no file is likely to have.
std::filesystem::path TempPathIn(const std::filesystem::path& folder);

// Whether a file name is one of those temporary names.
bool IsTempName(std::string_view name);
// Whether it is the name that earlier versions gave a temporary file beside `file`
// (".<file name>.<16 hex digits>.tmp"), the file's name matched without regard to letter case.
bool IsEarlierTempName(std::string_view name, std::string_view file);

// Writes `parts`, one after the other, into the new file `temp` with the permission bits and
// owner of `target`'s file, syncs and closes it. On failure `temp` is removed again.
FsError WriteTemp(Env& env, const ReplaceTarget& target, const std::filesystem::path& temp,
                  std::span<const std::string_view> parts);

}  // namespace pvx
