// Opening the folders the program writes: the application folder, which one window at a time
// works in, and a stored base folder, which one writer at a time changes. Each is locked first
// (common/folder_lock.h), then settled: what an interrupted write left in it is finished or
// undone and removed (common/file_commit.h).
#pragma once

#include <chrono>
#include <filesystem>

#include "common/env.h"
#include "common/folder_lock.h"

namespace pvx {

// How long a writer waits for a stored base that another run is writing.
inline constexpr std::chrono::milliseconds kBaseLockWait{3000};

// Takes the lock of the application folder without waiting (Locked when another window holds
// it), then settles the folder and every stored base in it that no other run is writing.
// A failure to settle is returned with the lock held; a change record there that is not ours
// (ForeignRecord) is set aside in the application folder, and left in a stored base until it
// is opened by OpenBaseFolder.
FsError OpenApplicationFolder(const std::filesystem::path& folder, FolderLock& lock,
                              Env& env = Env::Default());

// The same for reading a stored base: the lock is taken shared with other readers (a writer
// waited for as above), and a record that an interrupted writer left is settled first, under
// the writer's lock. Where the folder cannot be written to settle it (a read-only medium), its
// files are read as they are when the interrupted change was not yet made (the record left
// them so), and PendingChange tells that one was made and cannot be finished there: a reader
// never sees one file old and the other new.
FsError OpenBaseForReading(const std::filesystem::path& folder, FolderLock& lock,
                           Env& env);

// Takes the lock of a stored base folder for writing, waiting up to kBaseLockWait (Locked when
// another run still writes it then), and settles the folder. A failure to settle is returned
// with the lock held.
FsError OpenBaseFolder(const std::filesystem::path& folder, FolderLock& lock,
                       Env& env = Env::Default());

}  // namespace pvx
