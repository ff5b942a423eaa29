/*
 * Stages real write failures inside a forked child so that the test's own process is never
 * changed. RunWithWriteFailure hands a closure to RunInChildProcess, which runs it after fork and
 * sends its string back through a pipe. In the child, DiskFull and NoInodes first mount a private
 * tmpfs over `folder`, then `prepare` lays out files with ordinary rights, then SwitchOn turns the
 * failure on, and only then does `body` run. An empty string means success; a "SKIP:" prefix means
 * this machine cannot stage the failure.
 */
#include "hardening/write_failure.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace pvx::test {

namespace {

// The uid and gid a root child switches to for ReadOnlyFolder, so that folder permissions apply to
// it.
constexpr uid_t kNobody = 65534;

// The whole text goes out in a single write call; the result is false if the open fails or the
// write comes up short.
bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// A private mount namespace (with a user namespace when not root) and a tiny tmpfs at `folder`.
std::string MountTinyFileSystem(const std::filesystem::path& folder, const char* options) {
  // Read before unshare, because the id maps written below must name the ids from outside the new
  // user namespace.
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (uid != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      return std::string("SKIP: no user namespace: ") + ::strerror(errno);
    }
    // The kernel refuses an unprivileged gid_map until setgroups is denied; a failure here is left
    // to show up at the gid_map write.
    WriteProcFile("/proc/self/setgroups", "deny");
    // Maps the caller to root inside the namespace, which is what lets the mount calls below
    // succeed.
    if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return "SKIP: cannot map the user into its namespace";
    }
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return std::string("SKIP: no mount namespace: ") + ::strerror(errno);
  }
  // Making the whole tree private first keeps the tmpfs mount from spreading to other mount
  // namespaces.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("pvx-full", folder.c_str(), "tmpfs", 0, options) != 0) {
    return std::string("SKIP: cannot mount a small file system: ") + ::strerror(errno);
  }
  return {};
}

// Fills the file system that holds `folder` until it has no byte left.
std::string FillUp(const std::filesystem::path& folder) {
  const auto filler = folder / ".filler";
  const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot make the filler file";
  char block[512] = {};
  // Writes 512-byte blocks until ENOSPC, then halves the block size: 512, 256, ... 1. The loop
  // ends when even a 1-byte write fails and the size drops to 0. A partial write counts as
  // progress.
  for (size_t size = sizeof block; size > 0;) {
    if (::write(fd, block, size) < 0) {
      if (errno != ENOSPC) {
        ::close(fd);
        return std::string("filling up: ") + ::strerror(errno);
      }
      size /= 2;  // the last bytes go in smaller pieces
    }
  }
  ::close(fd);
  return {};
}

// Makes empty files in `folder` until the file system can hold no further one.
std::string UseUpInodes(const std::filesystem::path& folder) {
  // Each pass makes one more empty file. ENOSPC is the normal end, when the inode table is full;
  // any other error is reported.
  for (int i = 0;; ++i) {
    const auto filler = folder / (".filler" + std::to_string(i));
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno == ENOSPC ? "" : std::string("using up inodes: ") + ::strerror(errno);
    ::close(fd);
  }
}

std::string SwitchOn(WriteFailure kind, const std::filesystem::path& folder,
                     const std::filesystem::path& readOnly) {
  switch (kind) {
    case WriteFailure::DiskFull:
      return FillUp(folder);
    case WriteFailure::NoInodes:
      return UseUpInodes(folder);
    case WriteFailure::FileSizeLimit: {
      ::signal(SIGXFSZ, SIG_IGN);
      // A soft limit of 0 makes every write to a regular file fail, and ignoring SIGXFSZ turns the
      // signal that would kill the process into an error return.
      const rlimit none{0, RLIM_INFINITY};
      if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return "setrlimit failed";
      return {};
    }
    case WriteFailure::ReadOnlyFolder: {
      // Everything below the test's folder is readable by anyone; `readOnly` admits no change.
      std::error_code ec;
      // Opens up everything below `folder` while the process still owns it, so that after root is
      // dropped only `readOnly` refuses writes.
      std::filesystem::permissions(folder, std::filesystem::perms::all,
                                   std::filesystem::perm_options::replace, ec);
      for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
           !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(),
                                     it->is_directory() ? std::filesystem::perms::all
                                                        : std::filesystem::perms(0666),
                                     std::filesystem::perm_options::replace, ec);
      }
      if (::chmod(readOnly.c_str(), 0555) != 0) return "chmod failed";
      // setgid comes before setuid, because once the uid is no longer root the gid can no longer
      // be changed.
      if (::getuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
        return "SKIP: cannot give up root rights";
      }
      // A folder that still takes a file would make the test meaningless.
      const auto probe = readOnly / ".probe";
      const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        return "SKIP: the folder stays writable";
      }
      return {};
    }
  }
  return "unknown failure kind";
}

}  // namespace

const char* WriteFailureName(WriteFailure kind) {
  switch (kind) {
    case WriteFailure::DiskFull:
      return "DiskFull";
    case WriteFailure::NoInodes:
      return "NoInodes";
    case WriteFailure::FileSizeLimit:
      return "FileSizeLimit";
    case WriteFailure::ReadOnlyFolder:
      return "ReadOnlyFolder";
  }
  return "?";
}

// Buffered stdio is flushed before fork so the child cannot print the parent's pending output a
// second time. The child leaves through _exit with status 1 if its result did not fit into a
// single write. The parent reads until end of file, retrying on EINTR, then reaps the child. Any
// abnormal end appends a note to the result.
std::string RunInChildProcess(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "pipe failed";
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::string result;
    try {
      result = body();
    } catch (const std::exception& e) {
      result = std::string("exception: ") + e.what();
    }
    const ssize_t written = ::write(pipeFds[1], result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t r; (r = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.append(buffer, static_cast<size_t>(r));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return result + "\nthe child process died (status " + std::to_string(status) + ")";
  }
  return result;
}

std::string RunWithWriteFailure(WriteFailure kind, const std::filesystem::path& folder,
                                const std::filesystem::path& readOnly,
                                const std::function<void()>& prepare,
                                const std::function<std::string()>& body) {
  return RunInChildProcess([&]() -> std::string {
    std::string result;
    if (kind == WriteFailure::DiskFull) {
      // 64k of space runs out quickly, while 4m with 64 inodes keeps free space so that only file
      // creation fails.
      result = MountTinyFileSystem(folder, "size=64k,mode=0755");
    } else if (kind == WriteFailure::NoInodes) {
      result = MountTinyFileSystem(folder, "size=4m,nr_inodes=64,mode=0755");
    }
    if (!result.empty()) return result;
    prepare();
    result = SwitchOn(kind, folder, readOnly);
    // A non-empty SwitchOn result is an error or a SKIP note and takes the place of `body`'s
    // result.
    return result.empty() ? body() : result;
  });
}

}  // namespace pvx::test
