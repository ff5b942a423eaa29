#include "base/opening.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "base/pair_commit.h"
#include "common/file_commit.h"
#include "support/fault_env.h"
#include "support/temp_folder.h"

namespace pvx {
namespace {

using test::TempFolder;

// The step at which a commit of a pair has been made and nothing is renamed yet.
size_t StepOfTheFirstRename() {
  TempFolder scratch;
  scratch.Write("SentList.dat", "old s");
  scratch.Write("WordList.dat", "old w");
  test::FaultEnv counting;
  EXPECT_EQ(CommitPair(PairIn(scratch.path(), kBaseFiles), "new s", "new w", counting),
            FsError::None);
  for (size_t i = 0; i < counting.Trace().size(); ++i) {
    if (counting.Trace()[i].rfind("Rename ", 0) == 0) return i + 1;
  }
  return 0;
}

// A writer of the pair in `folder` that died right after its commit was made.
void DieAfterTheCommit(const std::filesystem::path& folder) {
  test::FaultEnv dying;
  dying.CrashAt(StepOfTheFirstRename());
  CommitPair(PairIn(folder, kBaseFiles), "new s", "new w", dying);
}

TEST(OpeningTest, OpeningABaseFolderFinishesAnInterruptedCommit) {
  TempFolder dir;
  dir.Write("Base/SentList.dat", "old s");
  dir.Write("Base/WordList.dat", "old w");
  DieAfterTheCommit(dir / "Base");
  ASSERT_EQ(dir.Read("Base/SentList.dat"), "old s");

  FolderLock lock;
  EXPECT_EQ(OpenBaseFolder(dir / "Base", lock), FsError::None);
  EXPECT_TRUE(lock.Held());
  EXPECT_EQ(dir.Read("Base/SentList.dat"), "new s");
  EXPECT_EQ(dir.Read("Base/WordList.dat"), "new w");
  EXPECT_FALSE(dir.Exists(std::string("Base/") + std::string(kCommitRecordName)));
}

TEST(OpeningTest, ASecondWriterWaitsBrieflyForTheFirst) {
  TempFolder dir;
  dir.Write("Base/SentList.dat", "s");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t first = ::fork();
  if (first == 0) {
    FolderLock lock;
    const char c = lock.Take(dir / "Base") == FsError::None ? '1' : '0';
    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
    ::usleep(400 * 1000);
    ::_exit(0);
  }
  char c = '0';
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  FolderLock lock;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(OpenBaseFolder(dir / "Base", lock), FsError::None);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
  int status = 0;
  ::waitpid(first, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(OpeningTest, OneWindowPerApplicationFolderWhichItFindsSettled) {
  TempFolder dir;
  for (const char* folder : {"", "BaseOne/", "baseTwo/", "BaseBusy/"}) {
    dir.Write(std::string(folder) + "SentList.dat", "old s");
    dir.Write(std::string(folder) + "WordList.dat", "old w");
  }
  DieAfterTheCommit(dir.path());
  DieAfterTheCommit(dir / "baseTwo");
  DieAfterTheCommit(dir / "BaseBusy");
  dir.Write(".pvx-0123456789abcdef.tmp", "left by a crash");
  FolderLock busy;  // another run writes this base now
  ASSERT_EQ(busy.Take(dir / "BaseBusy"), FsError::None);

  FolderLock first;
  EXPECT_EQ(OpenApplicationFolder(dir.path(), first), FsError::None);
  EXPECT_EQ(dir.Read("SentList.dat"), "new s");
  EXPECT_EQ(dir.Read("WordList.dat"), "new w");
  EXPECT_EQ(dir.Read("baseTwo/WordList.dat"), "new w");
  EXPECT_EQ(dir.Read("BaseOne/WordList.dat"), "old w");
  EXPECT_FALSE(dir.Exists(".pvx-0123456789abcdef.tmp"));
  EXPECT_FALSE(dir.Exists(std::string(kCommitRecordName)));
  EXPECT_TRUE(dir.Exists("BaseBusy/" + std::string(kCommitRecordName)));  // left to its writer

  FolderLock second;
  EXPECT_EQ(OpenApplicationFolder(dir.path(), second), FsError::Locked);
  EXPECT_FALSE(second.Held());
  first.Release();
  EXPECT_EQ(OpenApplicationFolder(dir.path(), second), FsError::None);
}

}  // namespace
}  // namespace pvx
