/*
 * Finds files on a letter-case-sensitive file system while the program matches names without
 * regard to case. Resolve first tries the exact Windows-1251 name converted to UTF-8, then scans
 * the folder for an entry that converts back without loss and equals the name once lowercased.
 * StoredBase and StoredFile build on Resolve, and ExecutableFolder reads the process's own link
 * under /proc.
 */
#include "base/places.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>

#include "common/cp1251.h"

namespace pvx {

Places::Places(std::filesystem::path applicationFolder) : folder_(std::move(applicationFolder)) {}

std::filesystem::path Places::Resolve(const std::filesystem::path& folder,
                                      std::string_view name) const {
  const std::string diskName = Cp1251ToUtf8(name);
  std::filesystem::path exact = folder / diskName;
  std::error_code ec;
  // symlink_status does not follow links, so an entry with the exact name counts as present even
  // when it is a dangling link.
  if (std::filesystem::symlink_status(exact, ec).type() != std::filesystem::file_type::not_found &&
      !ec) {
    return exact;
  }
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return exact;
  const std::string wanted = Lower1251(name);
  std::string best;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    // Skipped before converting: a name of more than four UTF-8 bytes per wanted character cannot
    // come back to the wanted length.
    if (entryName.size() > wanted.size() * 4) continue;
    bool lossy = false;
    std::string asText = Utf8ToCp1251(entryName, &lossy);
    if (lossy || asText.size() != wanted.size()) continue;
    if (Lower1251(asText) != wanted) continue;
    // Several spellings of one name: take the smallest, so the choice does not depend on the
    // order in which the folder lists its entries.
    if (best.empty() || entryName < best) best = entryName;
  }
  ::closedir(dir);
  return best.empty() ? exact : folder / best;
}

std::optional<std::filesystem::path> Places::StoredBase(std::string_view baseName) const {
  // The three-character view keeps the NUL byte in the set of rejected characters.
  if (baseName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
      baseName == "." || baseName == "..") {
    return std::nullopt;
  }
  return Resolve(folder_, std::string(kBasePrefix) + std::string(baseName));
}

std::optional<std::filesystem::path> Places::StoredFile(std::string_view baseName,
                                                        std::string_view file) const {
  auto base = StoredBase(baseName);
  if (!base) return std::nullopt;
  return Resolve(*base, file);
}

std::filesystem::path ExecutableFolder() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // When readlink fails the current folder stands in; a target that fills the buffer is cut at
  // PATH_MAX - 1 bytes.
  if (n <= 0) return std::filesystem::current_path();
  buffer[n] = '\0';
  return std::filesystem::path(buffer).parent_path();
}

}  // namespace pvx
