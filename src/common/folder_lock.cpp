/*
 * Wraps the Env's folder locks in a movable owner. TakeAs calls LockFolder until it succeeds,
 * fails another way, or the wait runs out. Release gives the handle back, and -1 marks that no
 * lock is held.
 */
#include "common/folder_lock.h"

#include <unistd.h>

namespace pvx {

// The lock held here is released before the other's handle is taken over, so it is not lost.
// Moving an object onto itself changes nothing.
FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    env_ = other.env_;
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

FsError FolderLock::Take(const std::filesystem::path& folder, std::chrono::milliseconds wait) {
  return TakeAs(folder, wait, false);
}

FsError FolderLock::TakeShared(const std::filesystem::path& folder,
                               std::chrono::milliseconds wait) {
  return TakeAs(folder, wait, true);
}

FsError FolderLock::TakeAs(const std::filesystem::path& folder, std::chrono::milliseconds wait,
                           bool shared) {
  // Two locks of one folder exclude each other even within one process, so retaking the same
  // folder without this would wait on itself.
  Release();
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const FsError e = env_->LockFolder(folder, shared, handle_);
    // With a wait of zero the deadline has passed after the first Locked, so only one attempt is
    // made.
    if (e != FsError::Locked || std::chrono::steady_clock::now() >= until) return e;
    ::usleep(50 * 1000);  // another run holds it: look again in 50 ms
  }
}

void FolderLock::Release() {
  if (handle_ >= 0) env_->Unlock(handle_);
  handle_ = -1;
}

}  // namespace pvx
