/*
 * Holds test helpers for unusual input. FilledPipe fills a new pipe at construction and closes its
 * writing end, so readers see the bytes and then end of file. RunWithLittleMemory caps the address
 * space just above its current size before running a body, then ends the process.
 */
#include "support/odd_input.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace pvx::test {

FilledPipe::FilledPipe(std::string_view bytes) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  read_ = fds[0];
  // A single write is made while nothing reads yet, so the bytes must fit the pipe's buffer to go
  // in whole.
  const bool written =
      ::write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fds[1]);
  if (!written) throw std::runtime_error("write to the pipe failed");
}

FilledPipe::~FilledPipe() { ::close(read_); }

// Opening this path gives a new handle on the read end, which stays usable while read_ is open.
std::filesystem::path FilledPipe::Path() const { return "/dev/fd/" + std::to_string(read_); }

bool CanLimitMemory() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

void RunWithLittleMemory(size_t spare, const std::function<bool()>& body) {
  size_t pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%zu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  // statm's first field is the program size in pages. For example, 5000 pages of 4096 bytes plus
  // 1048576 spare bytes gives a limit of 21528576.
  const rlim_t most = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                      static_cast<rlim_t>(spare);
  const rlimit limit{most, most};
  // Soft and hard limits are equal, so the body cannot raise them. _Exit ends the child at once,
  // without destructors or atexit handlers.
  if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  std::_Exit(body() ? 0 : 1);
}

}  // namespace pvx::test
