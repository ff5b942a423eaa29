#include "common/folder_lock.h"

#include <thread>

namespace pvx {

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
  Release();
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const FsError e = env_->LockFolder(folder, handle_);
    if (e != FsError::Locked || std::chrono::steady_clock::now() >= until) return e;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void FolderLock::Release() {
  if (handle_ >= 0) env_->Unlock(handle_);
  handle_ = -1;
}

}  // namespace pvx
