// Changing several files of one folder together, so that after a crash at any instant they hold
// either all their old contents or all their new ones once the folder is next opened (with
// RecoverFolder). The files themselves stay plain files, each always whole: a reader that knows
// nothing of the record below reads them as ever.
//
// A commit, step by step:
//   1. The record ".pvx-commit" is made in the folder and lists the changes: for each file to
//      be replaced a temporary file beside it (common/file_replace.h), for each file to be
//      removed its name.
//   2. The new contents are written whole into their temporary files and synced.
//   3. The line "committed" is added to the record, which is synced, and the folders of the
//      record and the temporary files are synced: the commit is made.
//   4. The temporary files are renamed over their files and the files to be removed are
//      removed; the folders are synced; the record is removed.
// On the next open a record with its "committed" line is rolled forward (step 4 is done again;
// a temporary file that is gone has been renamed already), and one without it is rolled back
// (its temporary files are removed). Either way the record is removed last.
//
// The record is text, each line ended by LF; a path is written as its length in decimal, ":",
// and its bytes, a file of the folder by its name alone, any other (where a symbolic link
// leads) by its absolute path:
//   pvx-commit 1
//   put <temporary file><file>
//   remove <file>
//   committed
//
// A record may come with a folder from anywhere, so recovery follows one only where it names
// what a commit of that folder makes: the folder's own files (the names its callers give), the
// files that those lead to by their symbolic links as they are at recovery, and temporary
// files of our naming beside them; never "..", never another absolute path. Any other record
// (or one that is not a regular file, oversized or not of this form) is not followed: it is set
// aside as ".pvx-commit-<16 hex digits>.refused" and ForeignRecord tells of it, the files left
// as they are. A hidden folder is removed only under our exact staging names.
//
// A folder is changed by one writer at a time: callers hold the folder's lock
// (common/folder_lock.h) around a commit and around RecoverFolder.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "common/env.h"

namespace pvx {

inline constexpr std::string_view kCommitRecordName = ".pvx-commit";

// The names of the files that the commits of a folder change, matched without regard to
// letter case.
using OwnNames = std::span<const std::string_view>;

// One file of a commit.
struct FileChange {
  std::filesystem::path file;           // a file of the folder
  std::vector<std::string_view> parts;  // its new content, in pieces written one after the other
  bool remove = false;                  // remove the file instead (a missing one is no failure)
};

// Changes the files of `folder` together. On failure before the commit is made nothing has
// changed. Once it is made it counts as done, even if putting it in place still fails (a
// rename that fails twice): the record stays, and the next RecoverFolder completes the change.
// A record left by an earlier run is settled first.
FsError CommitFiles(const std::filesystem::path& folder, std::span<const FileChange> changes,
                    OwnNames own, Env& env = Env::Default());

// Makes the new folder `folder` holding the given files (by the names of their `file`), whole
// or not at all: the files are written into a hidden staging folder beside it, which is
// renamed into place only when they are whole. An existing entry of that name is
// FolderExists and is left alone. The folder gets the permission bits the umask leaves.
FsError CreateFolderWithFiles(const std::filesystem::path& folder,
                              std::span<const FileChange> files, Env& env = Env::Default());

// Settles what an interrupted write left in `folder`: the record of a commit is rolled forward
// or back, and leftover temporary files and the staging folders of interrupted new folders
// (those no running writer holds) are removed. A record that is not followed is set aside, or
// with `leaveForeign` left where it is (to be set aside when the folder is acted on): either
// way ForeignRecord.
FsError RecoverFolder(const std::filesystem::path& folder, OwnNames own, bool leaveForeign,
                      Env& env);

// Whether `folder` holds the record of a commit that is made and not yet all in place.
bool CommitPending(const std::filesystem::path& folder, OwnNames own, Env& env);

// Only the staging folders of interrupted new folders in `parent`: safe in a folder whose
// lock the caller does not hold, since a staging folder is locked while it is written.
void RemoveAbandonedStaging(const std::filesystem::path& parent, Env& env = Env::Default());

}  // namespace pvx
