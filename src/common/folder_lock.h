// One writer at a time for a folder: a lock on the folder itself, which the system releases
// when its holder ends in any way, so that a crashed run never leaves a lock behind. The lock
// adds no file to the folder. Two locks of one folder exclude each other within one process
// too.
#pragma once

#include <chrono>
#include <filesystem>

#include "common/env.h"

namespace pvx {

class FolderLock {
 public:
  explicit FolderLock(Env& env = Env::Default()) : env_(&env) {}
  ~FolderLock() { Release(); }
  FolderLock(FolderLock&& other) noexcept : env_(other.env_), handle_(other.handle_) {
    other.handle_ = -1;
  }
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of `folder`, trying again every 50 ms for up to `wait` while another holder
  // has it; Locked when it still has it then. A lock held already is released first.
  FsError Take(const std::filesystem::path& folder,
               std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  // The same for a reader: held together with other readers' locks, never with a writer's.
  FsError TakeShared(const std::filesystem::path& folder, std::chrono::milliseconds wait);
  void Release();
  bool Held() const { return handle_ >= 0; }

 private:
  FsError TakeAs(const std::filesystem::path& folder, std::chrono::milliseconds wait, bool shared);

  Env* env_;
  int handle_ = -1;
};

}  // namespace pvx
