// An Env for tests that performs every step on the real file system, counts the steps, and can
// make one chosen step fail, or stop performing steps from a chosen one on as a process that
// died there would. Counting is deterministic: the same calls give the same step numbers.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/env.h"

namespace pvx::test {

class FaultEnv : public Env {
 public:
  // Step `step` (counted from 1) fails with `kind` without being performed; the others are.
  void FailAt(size_t step, FsError kind);
  // From step `step` on nothing is performed and every step fails, as after a crash; the
  // descriptors the "dead" process held are closed. With `loseUnsynced`, what was written to a
  // file and not synced is dropped at the crash, as a power loss would drop it.
  void CrashAt(size_t step, bool loseUnsynced = false);

  size_t Steps() const { return steps_; }
  bool Crashed() const { return crashed_; }
  // One line per step asked for: its name and the path it was about, e.g. "Rename a b".
  const std::vector<std::string>& Trace() const { return trace_; }

  FsError Inspect(const std::filesystem::path& path, EntryInfo& info) override;
  FsError ReadLink(const std::filesystem::path& path, std::string& target) override;
  FsError MayWrite(const std::filesystem::path& path) override;
  FsError CreateFile(const std::filesystem::path& path, unsigned mode, int& fd) override;
  FsError Write(int fd, std::string_view bytes) override;
  FsError SetOwner(int fd, unsigned uid, unsigned gid) override;
  FsError SetMode(int fd, unsigned mode) override;
  FsError Sync(int fd) override;
  FsError Close(int fd) override;
  FsError Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                 bool keepExisting) override;
  FsError RemoveFile(const std::filesystem::path& path) override;
  FsError MakeFolder(const std::filesystem::path& path) override;
  FsError RemoveFolder(const std::filesystem::path& path) override;
  FsError SyncFolder(const std::filesystem::path& path) override;
  FsError ListFolder(const std::filesystem::path& path, std::vector<std::string>& names) override;
  FsError LockFolder(const std::filesystem::path& path, bool shared, int& handle) override;
  void Unlock(int handle) override;

 private:
  // Counts a step; false when it is not to be performed (`failure` says what to report).
  bool Step(const std::string& what, FsError& failure);
  void Crash();

  Env& real_ = Env::Default();
  size_t steps_ = 0;
  size_t failAt_ = 0;
  FsError failKind_ = FsError::Other;
  size_t crashAt_ = 0;
  bool loseUnsynced_ = false;
  bool crashed_ = false;
  std::vector<std::string> trace_;
  std::map<int, std::filesystem::path> open_;  // descriptor -> file
  // Files written since their last sync, and the size they had at it.
  std::map<std::filesystem::path, long long> unsynced_;
};

}  // namespace pvx::test
