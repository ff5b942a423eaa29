// Bases people share: a shipped base (a zip archive or a folder) taken in as a new base or
// merged into a stored one, and a stored base packed as an archive to send. What comes in is
// untrusted (base/shipped_base.h): it is checked, and its faults are repaired on the copy
// before it is written. Used by the base tool and by the window's "Добавление базы" dialog.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/shipped_base.h"
#include "common/env.h"
#include "common/fs_error.h"
#include "engine/base_check.h"
#include "engine/base_merge.h"

namespace pvx {

// A base's files with the faults found in them, which are repaired in `files`.
struct CheckedBase {
  ShippedBase files;
  std::vector<Fault> faults;
  size_t sentenceCount = 0;  // before the repair, as the faults' line numbers count
};

// Finds the faults of `base` and repairs them in place; a sound base stays byte for byte.
void CheckAndRepair(CheckedBase& base);

// Reads a shipped base, then checks and repairs it.
ShipOutcome TakeShippedBase(const std::filesystem::path& source, CheckedBase& out);

// Makes the new base folder `folder` holding the base, whole or not at all; an existing entry
// of that name is FolderExists.
FsError AddNewBase(const CheckedBase& base, const std::filesystem::path& folder,
                   Env& env);

// What a merge did, or the step at which it stopped (nothing was changed then).
struct MergeReport {
  enum class Step { Done, Lock, Read, Backup, Write } step = Step::Done;
  FsError error = FsError::None;
  MergeCounts added;
  std::vector<Fault> receivingFaults;  // repaired in the merged base
  size_t receivingSentences = 0;
  bool written = false;  // false when the merge changed nothing
};

// Merges `from` into the stored base in `folder` under the folder's lock, held for the whole
// run (base/opening.h). The receiving base's faults are repaired too, so that the result is
// sound. Before the base is written, its previous files are kept as the staging copies
// (SentList.bk1, WordList.bk1) in `backupFolder`. When nothing would change, nothing is
// written.
MergeReport MergeIntoBase(const std::filesystem::path& folder, const CheckedBase& from,
                          const std::filesystem::path& backupFolder, Env& env);

// What packing counted of the base.
struct PackReport {
  FsError readError = FsError::None;  // reading the base; nothing was written then
  ShipOutcome write;
  size_t sentences = 0, keywordLines = 0, links = 0;
};

// The base's name shown for the folder: its name without the prefix "Base" (any letter case).
std::string BaseNameOfFolder(const std::filesystem::path& folder);

// The README.txt of a packed base (UTF-8): the base's name (UTF-8), its counts, the date and
// how to add it.
std::string PackedReadme(std::string_view nameUtf8, const PackReport& counts,
                         std::string_view date);

// Writes the stored base in `folder` as the archive `archive` (SentList.dat, WordList.dat as
// they are, and README.txt). `date` is the day shown, as "2026-12-13".
PackReport PackBase(const std::filesystem::path& folder, const std::filesystem::path& archive,
                    std::string_view date, Env& env);

// Today's date as "2026-12-13", in local time.
std::string TodayText();

}  // namespace pvx
