/*
 * Puts the Env steps onto POSIX system calls. PosixEnv keeps no state: each method makes one call
 * and turns its errno into an FsError, through FdFailure for steps on an open descriptor and
 * PathFailure for steps on a named path. Env::Default hands every caller the same PosixEnv, made
 * on its first call. Files travel as raw descriptors from CreateFile to Close, and folder locks as
 * descriptors from LockFolder to Unlock.
 */
#include "common/env.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace pvx {

namespace {

// An empty path stands for the current folder, since the system calls refuse an empty name.
const char* OrDot(const std::filesystem::path& p) { return p.empty() ? "." : p.c_str(); }

// The failure of a step on an open file: a full device is told apart from a full inode table
// by asking the file system the file is on.
FsError FdFailure(int error, int fd) {
  if (error == ENOSPC) {
    struct statvfs fs {};
    // A file system that reports no inode count (f_files of zero) is never taken as out of inodes;
    // when fstatvfs itself fails, the error stays NoSpace.
    if (::fstatvfs(fd, &fs) == 0 && fs.f_files > 0 && fs.f_ffree == 0) return FsError::NoInodes;
    return FsError::NoSpace;
  }
  // When the mapping gives None for this errno, the step still failed, so it is reported as Other.
  const FsError e = FsErrorFromErrno(error);
  return e == FsError::None ? FsError::Other : e;
}

FsError PathFailure(int error, const std::filesystem::path& where) {
  const FsError e = FsErrorFromErrno(error, where);
  return e == FsError::None ? FsError::Other : e;
}

class PosixEnv final : public Env {
 public:
  FsError Inspect(const std::filesystem::path& path, EntryInfo& info) override {
    info = EntryInfo{};
    struct stat st {};
    // lstat does not follow a final link, so a link is reported as Link. On failure info is left
    // as reset above, with the kind Missing.
    if (::lstat(OrDot(path), &st) != 0) return PathFailure(errno, path);
    info.kind = S_ISREG(st.st_mode)   ? EntryKind::File
                : S_ISDIR(st.st_mode) ? EntryKind::Folder
                : S_ISLNK(st.st_mode) ? EntryKind::Link
                                      : EntryKind::Other;
    // 07777 keeps the permission, set-id and sticky bits and drops the file-type bits.
    info.mode = st.st_mode & 07777;
    info.uid = st.st_uid;
    info.gid = st.st_gid;
    return FsError::None;
  }

  FsError ReadLink(const std::filesystem::path& path, std::string& target) override {
    // readlink neither ends the text with a zero nor reports a cut, so a result that fills the
    // buffer may be cut short. The buffer then doubles until the text fits with room to spare: a
    // 300-byte target reads 256 of 256, grows to 512, reads 300, and is cut to 300.
    target.assign(256, '\0');
    for (;;) {
      const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      if (n < 0) return PathFailure(errno, path);
      if (static_cast<size_t>(n) < target.size()) {
        target.resize(static_cast<size_t>(n));
        return FsError::None;
      }
      target.resize(target.size() * 2);
    }
  }

  FsError MayWrite(const std::filesystem::path& path) override {
    // AT_EACCESS checks with the effective user and group, not the real ones.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return PathFailure(errno, path);
    return FsError::None;
  }

  FsError CreateFile(const std::filesystem::path& path, unsigned mode, int& fd) override {
    // O_EXCL makes an existing name fail instead of being opened; O_CLOEXEC keeps the descriptor
    // out of programs this process starts.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return PathFailure(errno, path);
    return FsError::None;
  }

  FsError Write(int fd, std::string_view bytes) override {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
      // write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
      // interrupted by a signal is made again.
      const ssize_t w = ::write(fd, p, left);
      if (w < 0) {
        if (errno == EINTR) continue;
        return FdFailure(errno, fd);
      }
      p += w;
      left -= static_cast<size_t>(w);
    }
    return FsError::None;
  }

  FsError SetOwner(int fd, unsigned uid, unsigned gid) override {
    if (::fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid)) != 0) {
      return FdFailure(errno, fd);
    }
    return FsError::None;
  }

  FsError SetMode(int fd, unsigned mode) override {
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return FdFailure(errno, fd);
    return FsError::None;
  }

  FsError Sync(int fd) override {
    if (::fsync(fd) != 0) return FdFailure(errno, fd);
    return FsError::None;
  }

  FsError Close(int fd) override {
    // The descriptor is gone whatever close says, so it is never closed twice.
    if (::close(fd) != 0 && errno != EINTR) return PathFailure(errno, {});
    return FsError::None;
  }

  FsError Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                 bool keepExisting) override {
    if (!keepExisting) {
      if (::rename(from.c_str(), to.c_str()) != 0) return PathFailure(errno, to);
      return FsError::None;
    }
    // RENAME_NOREPLACE fails when `to` exists; EINVAL means the file system lacks the flag.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      return FsError::None;
    }
    if (errno != EINVAL) return PathFailure(errno, to);
    // A file system that cannot refuse to replace in the same step: look first.
    struct stat st {};
    // lstat does not follow links, so even a dangling link at `to` counts as existing.
    if (::lstat(to.c_str(), &st) == 0) return FsError::FolderExists;
    if (::rename(from.c_str(), to.c_str()) != 0) return PathFailure(errno, to);
    return FsError::None;
  }

  FsError RemoveFile(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0) return PathFailure(errno, path);
    return FsError::None;
  }

  FsError MakeFolder(const std::filesystem::path& path) override {
    // 0777 lets the umask alone decide the folder's permission.
    if (::mkdir(path.c_str(), 0777) != 0) return PathFailure(errno, path);
    return FsError::None;
  }

  FsError RemoveFolder(const std::filesystem::path& path) override {
    if (::rmdir(path.c_str()) != 0) return PathFailure(errno, path);
    return FsError::None;
  }

  FsError SyncFolder(const std::filesystem::path& path) override {
    const int fd = ::open(OrDot(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return PathFailure(errno, path);
    // The fsync result is taken before close, so that close cannot change errno first.
    const FsError e = ::fsync(fd) == 0 ? FsError::None : FdFailure(errno, fd);
    ::close(fd);
    return e;
  }

  FsError ListFolder(const std::filesystem::path& path, std::vector<std::string>& names) override {
    names.clear();
    DIR* dir = ::opendir(OrDot(path));
    if (!dir) return PathFailure(errno, path);
    // readdir returns null both at the end and on failure, so errno is cleared before the loop and
    // read straight after it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    const int error = errno;
    ::closedir(dir);
    return error == 0 ? FsError::None : PathFailure(error, path);
  }

  FsError LockFolder(const std::filesystem::path& path, bool shared, int& handle) override {
    handle = ::open(OrDot(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return PathFailure(errno, path);
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
    while (::flock(handle, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(handle);
      // The handle is reset, so that an Unlock on it does nothing.
      handle = -1;
      if (error == EWOULDBLOCK) return FsError::Locked;
      // A network file system that emulates these locks by record locks refuses a writer's
      // lock on a folder, which opens for reading only; others have no locks at all.
      if (error == EBADF || error == ENOLCK || error == EOPNOTSUPP || error == EINVAL) {
        return FsError::NoLocking;
      }
      return PathFailure(error, path);
    }
    return FsError::None;
  }

  void Unlock(int handle) override {
    if (handle >= 0) ::close(handle);  // closing the folder releases its lock
  }
};

}  // namespace

Env& Env::Default() {
  // A function-local static, made once on first use; its initialisation is thread-safe.
  static PosixEnv env;
  return env;
}

}  // namespace pvx
