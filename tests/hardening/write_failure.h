// Runs a piece of a test in a child process in which writing files fails for real: the disk is
// full, the file size limit is zero, or a folder gives no write access (the child gives up its
// root rights first, since root ignores permissions). The test's own process is never touched.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace pvx::test {

enum class WriteFailure {
  DiskFull,        // the application folder is a tiny file system, filled to the last byte
  NoInodes,        // the application folder is a tiny file system that can hold no further file
  FileSizeLimit,   // the process may not write a single byte into a regular file
  ReadOnlyFolder,  // the folder `readOnly` admits no change; the process runs without root rights
};

const char* WriteFailureName(WriteFailure kind);

// In a child process: switches on a fresh, tiny file system at `folder` for DiskFull and
// NoInodes, runs
// `prepare` with ordinary rights (it lays out the files), switches the failure on and runs
// `body`. `body` returns what went wrong, or "" when nothing did. The result is body's, or
// "SKIP: why" when this machine cannot stage the failure, or a note that the child died.
std::string RunWithWriteFailure(WriteFailure kind, const std::filesystem::path& folder,
                                const std::filesystem::path& readOnly,
                                const std::function<void()>& prepare,
                                const std::function<std::string()>& body);

// Runs `body` in a child process and gives its result, or a note that the child died.
std::string RunInChildProcess(const std::function<std::string()>& body);

// Collects broken expectations in a child process, where GoogleTest's own cannot reach the
// test: Expect(cond, "what") adds "what" when cond is false.
class Findings {
 public:
  void Expect(bool ok, const std::string& what) {
    if (!ok) text_ += what + "\n";
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace pvx::test
