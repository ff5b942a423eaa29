/*
 * Creates a uniquely named folder with mkdtemp, below the system temporary folder, a given parent
 * or /dev/shm. It removes the folder with everything in it on destruction. The file helpers
 * resolve paths relative to the folder and use binary streams, so bytes pass through unchanged.
 */
#include "support/temp_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/cp1251.h"

namespace pvx::test {

TempFolder::TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}

TempFolder::TempFolder(const std::filesystem::path& parent) {
  std::string pattern = (parent / "pvx-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so the buffer holds the created name afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder TempFolder::InMemory() {
  const std::filesystem::path shm = "/dev/shm";
  // /dev/shm is used only when this process may write into it and enter it.
  if (::access(shm.c_str(), W_OK | X_OK) == 0) return TempFolder(shm);
  return TempFolder();
}

TempFolder::~TempFolder() {
  // Every call here takes ec and reports nothing. A listing error ends the permission pass, but
  // removal is still tried.
  std::error_code ec;
  // Give back write access that a test may have taken away, then remove everything.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  // The root gets its owner rights back too, because the loop visits only the entries below it.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::Write(std::string_view relative, std::string_view bytes) const {
  const auto file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  // trunc drops any earlier content. A failed open or write is not reported, while
  // create_directories throws on failure.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::Read(std::string_view relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  // A missing or unreadable file gives "<missing>", which tests compare like content.
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempFolder::Exists(std::string_view relative) const {
  return std::filesystem::exists(path_ / relative);
}

std::string W1251(std::string_view utf8) { return Utf8ToCp1251(utf8); }

}  // namespace pvx::test
