// The subfolder listing: the immediate subfolders of a folder as Windows-1251 full paths.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pvx {

// Full paths ("/" separators) of the immediate subfolders of `folder`, in Windows-1251, sorted
// by name. A subfolder whose own name Windows-1251 cannot hold is left out; characters of the
// folder's own path that it cannot hold become "?". A folder that cannot be listed gives none.
std::vector<std::string> ListSubfolders(const std::filesystem::path& folder);

}  // namespace pvx
