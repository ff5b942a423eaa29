/*
 * Checks a lock on a folder: one exclusive holder at a time, even between two FolderLock objects
 * in one process, shared holders that keep a writer out, timed waits in Take, and that a lock held
 * by a killed process is gone with no file left behind. A forked child takes the lock and writes
 * '1' or '0' into a pipe, so the parent goes on only once the child holds it, and the parent later
 * kills or reaps that child.
 */
#include "common/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "support/temp_folder.h"

namespace pvx {
namespace {

using std::chrono::milliseconds;
using test::TempFolder;

// A child process that takes the lock of `folder`, says so through a pipe, and holds it for
// `holdMs` (or until it is killed) before it ends.
pid_t HoldInChild(const std::filesystem::path& folder, int holdMs) {
  // The pipe orders the two processes: the parent's blocking read returns only after the child has
  // tried the lock.
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    FolderLock lock;
    const bool taken = lock.Take(folder) == FsError::None;
    const char c = taken ? '1' : '0';
    // _exit ends the child without running the test framework's exit handlers in the forked copy.
    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
    ::usleep(static_cast<useconds_t>(holdMs) * 1000);
    ::_exit(taken ? 0 : 1);
  }
  ::close(ready[1]);
  char c = '0';
  // Gives -1 when the child could not take the lock or the pipe gave no byte.
  if (::read(ready[0], &c, 1) != 1 || c != '1') {
    ::close(ready[0]);
    return -1;
  }
  ::close(ready[0]);
  return pid;
}

// Returns the raw wait status, so 0 means the child exited with code 0, that is, it had taken the
// lock.
int Reap(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(FolderLockTest, OneHolderAtATimeWithinAProcessToo) {
  TempFolder dir;
  FolderLock first, second;
  ASSERT_EQ(first.Take(dir.path()), FsError::None);
  EXPECT_EQ(second.Take(dir.path()), FsError::Locked);
  EXPECT_FALSE(second.Held());
  first.Release();
  EXPECT_EQ(second.Take(dir.path()), FsError::None);
  // Moving a lock moves its holding.
  FolderLock moved = std::move(second);
  EXPECT_TRUE(moved.Held());
  // The moved-to lock still holds the folder, so first cannot take it.
  EXPECT_EQ(first.Take(dir.path()), FsError::Locked);
}

TEST(FolderLockTest, ReadersShareTheLockAndAWriterHoldsItAlone) {
  TempFolder dir;
  FolderLock reader, another, writer;
  ASSERT_EQ(reader.TakeShared(dir.path(), milliseconds(0)), FsError::None);
  EXPECT_EQ(another.TakeShared(dir.path(), milliseconds(0)), FsError::None);
  EXPECT_EQ(writer.Take(dir.path()), FsError::Locked);
  reader.Release();
  another.Release();
  ASSERT_EQ(writer.Take(dir.path()), FsError::None);
  EXPECT_EQ(reader.TakeShared(dir.path(), milliseconds(0)), FsError::Locked);
}

TEST(FolderLockTest, ASecondWriterFailsWhileAnotherProcessHoldsTheLock) {
  TempFolder dir;
  const pid_t holder = HoldInChild(dir.path(), 5000);
  ASSERT_GT(holder, 0);
  FolderLock lock;
  const auto started = std::chrono::steady_clock::now();
  // With a 200 ms wait the call must give up, and only after the full wait.
  EXPECT_EQ(lock.Take(dir.path(), milliseconds(200)), FsError::Locked);
  EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(200));  // it waited
  ::kill(holder, SIGKILL);
  Reap(holder);
}

TEST(FolderLockTest, AWriterThatWaitsGetsTheLockWhenTheHolderEnds) {
  TempFolder dir;
  const pid_t holder = HoldInChild(dir.path(), 300);
  ASSERT_GT(holder, 0);
  FolderLock lock;
  // The child lets go after 300 ms, well inside the 5000 ms wait.
  EXPECT_EQ(lock.Take(dir.path(), milliseconds(5000)), FsError::None);
  EXPECT_EQ(Reap(holder), 0);
}

TEST(FolderLockTest, TheLockVanishesWithAKilledProcess) {
  TempFolder dir;
  const pid_t holder = HoldInChild(dir.path(), 60000);
  ASSERT_GT(holder, 0);
  ::kill(holder, SIGKILL);
  Reap(holder);
  FolderLock lock;
  EXPECT_EQ(lock.Take(dir.path()), FsError::None);  // no stale lock, no waiting
  // And the lock left no file behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(FolderLockTest, AFolderThatIsNotThereIsToldAsSuch) {
  TempFolder dir;
  dir.Write("file", "x");
  FolderLock lock;
  EXPECT_EQ(lock.Take(dir / "none"), FsError::FileNotFound);
  EXPECT_EQ(lock.Take(dir / "file"), FsError::NotAFolder);
  EXPECT_FALSE(lock.Held());
}

}  // namespace
}  // namespace pvx
