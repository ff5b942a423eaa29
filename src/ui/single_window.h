// One window per application folder: two windows in one folder would hold two conversations on
// one working copy, and the first to close would remove it under the other. A second start in
// a folder where a window is open says so in a box of its own and ends.
#pragma once

#include <filesystem>

#include "common/folder_lock.h"

namespace pvx::ui {

// Opens the application folder for this window (base/opening.h), keeping `lock` held for as
// long as the window lives. False, after the box "Parlovex уже открыт в этой папке программы..."
// (title "Parlovex") has been closed, when another window works in the folder.
bool ClaimApplicationFolder(const std::filesystem::path& folder, FolderLock& lock);

}  // namespace pvx::ui
