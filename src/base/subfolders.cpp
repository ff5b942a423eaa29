/*
 * Gathers the names of a folder's immediate subfolders and sorts them by their own bytes before
 * any conversion. It then joins each name that Windows-1251 holds losslessly to the folder's
 * converted path. A listing error ends the gathering but keeps the names already found.
 */
#include "base/subfolders.h"

#include <algorithm>
#include <system_error>

#include "common/cp1251.h"

namespace pvx {

std::vector<std::string> ListSubfolders(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code kindError;
    if (!it->is_directory(kindError) || kindError) continue;
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string parent = Utf8ToCp1251(folder.string());
  // One slash is added only when missing, so "a" and "a/" both give "a/name".
  if (parent.empty() || parent.back() != '/') parent += '/';
  std::vector<std::string> paths;
  for (const auto& name : names) {
    bool lossy = false;
    std::string asText = Utf8ToCp1251(name, &lossy);
    if (lossy) continue;
    paths.push_back(parent + asText);
  }
  return paths;
}

}  // namespace pvx
