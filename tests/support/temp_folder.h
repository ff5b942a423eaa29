// A fresh application folder for one test, removed afterwards, with helpers to write and read
// Windows-1251 files given in UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pvx::test {

class TempFolder {
 public:
  TempFolder();
  // A folder below `parent` instead of the system's temporary folder.
  explicit TempFolder(const std::filesystem::path& parent);
  // Below a file system held in memory where there is one (/dev/shm), else as TempFolder():
  // for tests that sync files thousands of times and need no real disk to do so.
  static TempFolder InMemory();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Writes raw bytes to a file below the folder (making parent folders).
  void Write(std::string_view relative, std::string_view bytes) const;
  // Reads raw bytes; "<missing>" when the file does not exist.
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

// UTF-8 to Windows-1251, for writing expected texts readably in tests.
std::string W1251(std::string_view utf8);

}  // namespace pvx::test
