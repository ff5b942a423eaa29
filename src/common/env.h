// The file-system steps that writing the program's files takes, behind one interface. The
// program uses Env::Default(), which performs each step with the system call of the same
// purpose; tests put an Env of their own in its place to make any single step fail, or to stop
// performing steps at any point as a crashed process would.
//
// Every step reports the kind of its failure (common/fs_error.h). Files are handled by raw
// descriptors, valid from CreateFile until Close.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/fs_error.h"

namespace pvx {

enum class EntryKind { Missing, File, Folder, Link, Other };

// What Inspect tells about an entry.
struct EntryInfo {
  EntryKind kind = EntryKind::Missing;
  unsigned mode = 0;  // permission bits, including set-id and sticky bits
  unsigned uid = 0;
  unsigned gid = 0;
};

class Env {
 public:
  // The real file system.
  static Env& Default();

  virtual ~Env() = default;

  // Looks at an entry without following a final symbolic link. A missing entry is
  // FileNotFound, with the kind Missing.
  virtual FsError Inspect(const std::filesystem::path& path, EntryInfo& info) = 0;
  // The text of a symbolic link.
  virtual FsError ReadLink(const std::filesystem::path& path, std::string& target) = 0;
  // Whether this process, as the user it runs for, may write the existing file `path`.
  virtual FsError MayWrite(const std::filesystem::path& path) = 0;

  // Creates a new file for writing; an existing entry of that name is FolderExists. `mode` is
  // the permission asked for, before the umask takes its bits away.
  virtual FsError CreateFile(const std::filesystem::path& path, unsigned mode, int& fd) = 0;
  // Writes all of `bytes` at the end of what the file holds.
  virtual FsError Write(int fd, std::string_view bytes) = 0;
  virtual FsError SetOwner(int fd, unsigned uid, unsigned gid) = 0;
  virtual FsError SetMode(int fd, unsigned mode) = 0;
  // Makes what was written reach the disk.
  virtual FsError Sync(int fd) = 0;
  // Closes the descriptor, whatever the outcome.
  virtual FsError Close(int fd) = 0;

  // Renames a file or folder. An existing file at `to` is replaced; with `keepExisting` an
  // existing entry there is FolderExists instead.
  virtual FsError Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                         bool keepExisting) = 0;
  // Removes a file (a symbolic link itself, not what it names).
  virtual FsError RemoveFile(const std::filesystem::path& path) = 0;
  // Makes a folder, with the permission the umask leaves; an existing entry is FolderExists.
  virtual FsError MakeFolder(const std::filesystem::path& path) = 0;
  // Removes an empty folder.
  virtual FsError RemoveFolder(const std::filesystem::path& path) = 0;
  // Makes the folder's list of entries (new, renamed and removed names) reach the disk.
  virtual FsError SyncFolder(const std::filesystem::path& path) = 0;
  // The names in a folder, without "." and "..", in no particular order.
  virtual FsError ListFolder(const std::filesystem::path& path,
                             std::vector<std::string>& names) = 0;

  // Takes the lock of a folder without waiting: Locked when another holder has it. A `shared`
  // lock is held by any number of readers at once, and excludes a writer's lock, which is
  // held alone. A file system that cannot lock a folder is NoLocking. The system releases it
  // with Unlock, and when the process ends in any way.
  virtual FsError LockFolder(const std::filesystem::path& path, bool shared, int& handle) = 0;
  virtual void Unlock(int handle) = 0;
};

}  // namespace pvx
