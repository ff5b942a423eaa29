// Odd input for tests: a pipe that already holds its bytes, and a run with little memory.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace pvx::test {

// A pipe holding `bytes` (less than the pipe's buffer), its writing end closed, reachable by a
// path that opens it again.
class FilledPipe {
 public:
  explicit FilledPipe(std::string_view bytes);
  ~FilledPipe();
  FilledPipe(const FilledPipe&) = delete;
  FilledPipe& operator=(const FilledPipe&) = delete;
  std::filesystem::path Path() const;

 private:
  int read_ = -1;
};

// Whether the address space can be limited here: the sanitizers' own memory does not bear a
// limit.
bool CanLimitMemory();

// For a death test's child: limits the address space to what is in use and `spare` bytes
// more, then runs `body`, and ends the process with 0 when it returns true, 1 when false and
// 2 when the limit could not be set.
[[noreturn]] void RunWithLittleMemory(size_t spare, const std::function<bool()>& body);

}  // namespace pvx::test
