// Running a piece of a benchmark in a child process: its time, measured there, and its peak
// memory, read by the parent when it ends.
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace pvx::bench {

struct ChildRun {
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};

// Runs `work` in a child process. The child starts with the parent's resident pages, so the
// parent first hands back the heap that its own measuring left free; otherwise every run would
// be charged with what the one before it read. `prepare`, when given, runs in the child before
// the clock starts.
inline ChildRun InChild(const std::function<bool()>& work,
                        const std::function<void()>& prepare = {}) {
  ::malloc_trim(0);
  int fds[2];
  if (::pipe(fds) != 0) std::exit(2);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (prepare) prepare();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = work();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (::write(fds[1], &seconds, sizeof seconds) != sizeof seconds) _exit(3);
    _exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  ChildRun run;
  if (::read(fds[0], &run.seconds, sizeof run.seconds) != sizeof run.seconds) run.seconds = -1;
  ::close(fds[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  run.peakKb = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

}  // namespace pvx::bench
