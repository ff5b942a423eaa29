/*
 * Wraps the default Env so that every file-system call first passes through Step, which counts it,
 * adds a trace line and decides whether the real call runs. FailAt and CrashAt only set the step
 * numbers that Step compares against, so they must be called before those steps are counted.
 * Write, Sync, Rename and RemoveFile keep unsynced_ in line with the real files, so that Crash can
 * cut each one back to its last synced size. open_ maps descriptors to paths, so that descriptor
 * calls can be traced and tracked by file.
 */
#include "support/fault_env.h"

#include <sys/stat.h>
#include <unistd.h>

namespace pvx::test {

// A step of 0 never matches, because steps_ is already at least 1 when Step compares it.
void FaultEnv::FailAt(size_t step, FsError kind) {
  failAt_ = step;
  failKind_ = kind;
}

// A crashAt_ of 0 turns crashing off. A step number that is already behind steps_ makes the very
// next Step crash.
void FaultEnv::CrashAt(size_t step, bool loseUnsynced) {
  crashAt_ = step;
  loseUnsynced_ = loseUnsynced;
}

bool FaultEnv::Step(const std::string& what, FsError& failure) {
  // Refused calls are counted and traced too, so step numbers depend only on the sequence of calls
  // made.
  ++steps_;
  trace_.push_back(what);
  // The crash check comes before the fail check, so a step that is both the crash step and the
  // fail step reports Other, not failKind_.
  if (!crashed_ && crashAt_ != 0 && steps_ >= crashAt_) Crash();
  if (crashed_) {
    failure = FsError::Other;
    return false;
  }
  // Only this exact step fails: FailAt(3, k) lets steps 1, 2 and 4 through.
  if (steps_ == failAt_) {
    failure = failKind_;
    return false;
  }
  return true;
}

void FaultEnv::Crash() {
  crashed_ = true;
  if (!loseUnsynced_) return;
  // Each file written to since its last sync loses what it got since; files here only grow.
  for (const auto& [file, synced] : unsynced_) ::truncate(file.c_str(), synced);
}

FsError FaultEnv::Inspect(const std::filesystem::path& path, EntryInfo& info) {
  FsError e;
  if (!Step("Inspect " + path.string(), e)) return e;
  return real_.Inspect(path, info);
}

FsError FaultEnv::ReadLink(const std::filesystem::path& path, std::string& target) {
  FsError e;
  if (!Step("ReadLink " + path.string(), e)) return e;
  return real_.ReadLink(path, target);
}

FsError FaultEnv::MayWrite(const std::filesystem::path& path) {
  FsError e;
  if (!Step("MayWrite " + path.string(), e)) return e;
  return real_.MayWrite(path);
}

FsError FaultEnv::CreateFile(const std::filesystem::path& path, unsigned mode, int& fd) {
  FsError e;
  if (!Step("CreateFile " + path.string(), e)) return e;
  e = real_.CreateFile(path, mode, fd);
  // Only a successful create is mapped. Looking up an unmapped descriptor with open_[fd] inserts
  // an empty path.
  if (e == FsError::None) open_[fd] = path;
  return e;
}

FsError FaultEnv::Write(int fd, std::string_view bytes) {
  FsError e;
  if (!Step("Write " + open_[fd].string(), e)) return e;
  const std::filesystem::path& file = open_[fd];
  // The size is taken only at the first write since the last sync, before this write runs. A
  // synced 100-byte file written twice therefore records 100, and Crash truncates it to 100. A
  // failing fstat records 0.
  if (unsynced_.count(file) == 0) {
    struct stat st {};
    unsynced_[file] = ::fstat(fd, &st) == 0 ? st.st_size : 0;
  }
  return real_.Write(fd, bytes);
}

FsError FaultEnv::SetOwner(int fd, unsigned uid, unsigned gid) {
  FsError e;
  if (!Step("SetOwner " + open_[fd].string(), e)) return e;
  return real_.SetOwner(fd, uid, gid);
}

FsError FaultEnv::SetMode(int fd, unsigned mode) {
  FsError e;
  if (!Step("SetMode " + open_[fd].string(), e)) return e;
  return real_.SetMode(fd, mode);
}

FsError FaultEnv::Sync(int fd) {
  FsError e;
  if (!Step("Sync " + open_[fd].string(), e)) return e;
  e = real_.Sync(fd);
  // Only a successful sync clears the record. A failed or refused sync leaves the recorded size
  // for Crash.
  if (e == FsError::None) unsynced_.erase(open_[fd]);
  return e;
}

FsError FaultEnv::Close(int fd) {
  FsError e;
  // The path is copied and the mapping dropped before Step, so the descriptor leaves open_ even
  // when the step is refused.
  const std::filesystem::path file = open_[fd];
  open_.erase(fd);
  if (!Step("Close " + file.string(), e)) {
    real_.Close(fd);  // a process that died has no descriptors left
    return e;
  }
  return real_.Close(fd);
}

FsError FaultEnv::Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                         bool keepExisting) {
  FsError e;
  if (!Step("Rename " + from.string() + " " + to.string(), e)) return e;
  e = real_.Rename(from, to, keepExisting);
  if (e == FsError::None) {
    // What a renamed file lacks on the disk goes with it.
    std::map<std::filesystem::path, long long> moved;
    // The records are rebuilt into a new map. The renamed file itself moves to `to`, and files
    // below a renamed folder keep their relative part: renaming "a" to "b" turns "a/x/f" into
    // "b/x/f". The trailing "/" on the prefix keeps "ab/f" from matching.
    for (const auto& [file, synced] : unsynced_) {
      const std::string f = file.string(), prefix = from.string() + "/";
      if (file == from) {
        moved[to] = synced;
      } else if (f.compare(0, prefix.size(), prefix) == 0) {
        moved[to / f.substr(prefix.size())] = synced;
      } else {
        moved[file] = synced;
      }
    }
    unsynced_.swap(moved);
  }
  return e;
}

FsError FaultEnv::RemoveFile(const std::filesystem::path& path) {
  FsError e;
  if (!Step("RemoveFile " + path.string(), e)) return e;
  e = real_.RemoveFile(path);
  // A removed file has nothing left to truncate, so its record goes.
  if (e == FsError::None) unsynced_.erase(path);
  return e;
}

FsError FaultEnv::MakeFolder(const std::filesystem::path& path) {
  FsError e;
  if (!Step("MakeFolder " + path.string(), e)) return e;
  return real_.MakeFolder(path);
}

FsError FaultEnv::RemoveFolder(const std::filesystem::path& path) {
  FsError e;
  if (!Step("RemoveFolder " + path.string(), e)) return e;
  return real_.RemoveFolder(path);
}

FsError FaultEnv::SyncFolder(const std::filesystem::path& path) {
  FsError e;
  if (!Step("SyncFolder " + path.string(), e)) return e;
  return real_.SyncFolder(path);
}

FsError FaultEnv::ListFolder(const std::filesystem::path& path, std::vector<std::string>& names) {
  FsError e;
  if (!Step("ListFolder " + path.string(), e)) return e;
  return real_.ListFolder(path, names);
}

FsError FaultEnv::LockFolder(const std::filesystem::path& path, bool shared, int& handle) {
  FsError e;
  if (!Step("LockFolder " + path.string(), e)) return e;
  return real_.LockFolder(path, shared, handle);
}

void FaultEnv::Unlock(int handle) {
  FsError e;
  // Unlock has no result to report, so the step is only counted and traced, and the real unlock
  // runs whatever Step decides.
  Step("Unlock", e);
  real_.Unlock(handle);  // released by the system when the process dies, too
}

}  // namespace pvx::test
