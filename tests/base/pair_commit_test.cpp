#include "base/pair_commit.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "common/file_commit.h"
#include "support/fault_env.h"
#include "support/temp_folder.h"

namespace pvx {
namespace {

using test::TempFolder;

TEST(PairCommitTest, FindsAPairInAnyLetterCaseAndReplacesItTogether) {
  TempFolder dir;
  dir.Write("Base/sentlist.DAT", "old s");
  dir.Write("Base/WORDLIST.dat", "old w");
  const PairPaths pair = PairIn(dir / "Base", kBaseFiles);
  ASSERT_EQ(CommitPair(pair, "new s", "new w"), FsError::None);
  EXPECT_EQ(dir.Read("Base/sentlist.DAT"), "new s");
  EXPECT_EQ(dir.Read("Base/WORDLIST.dat"), "new w");
  EXPECT_FALSE(dir.Exists("Base/SentList.dat"));
}

TEST(PairCommitTest, ACopyWithASourceMissingWritesNothingOrRemovesItsPartner) {
  TempFolder dir;
  dir.Write("from/SentList.dat", "s");  // no keyword list
  dir.Write("SentList.BAK", "old s");
  dir.Write("WordList.BAK", "old w");
  const PairPaths from = PairIn(dir / "from", kBaseFiles);

  // A backup is not left half new.
  PairCopy copy = CopyPair(from, PairIn(dir.path(), kBackupFiles), false);
  EXPECT_EQ(copy.word, FsError::FileNotFound);
  EXPECT_EQ(copy.sent, FsError::None);
  EXPECT_EQ(dir.Read("SentList.BAK"), "old s");
  EXPECT_EQ(dir.Read("WordList.BAK"), "old w");

  // A load leaves no older file in use: the missing file's target goes.
  dir.Write("WordList.dat", "older w");
  copy = CopyPair(from, PairIn(dir.path(), kBaseFiles), true);
  EXPECT_EQ(copy.write, FsError::None);
  EXPECT_EQ(dir.Read("SentList.dat"), "s");
  EXPECT_FALSE(dir.Exists("WordList.dat"));

  dir.Write("from/WordList.dat", "w");
  copy = CopyPair(from, PairIn(dir.path(), kBackupFiles), false);
  EXPECT_EQ(copy.write, FsError::None);
  EXPECT_EQ(dir.Read("SentList.BAK"), "s");
  EXPECT_EQ(dir.Read("WordList.BAK"), "w");
}

TEST(PairCommitTest, OpeningABaseFolderFinishesAnInterruptedCommit) {
  TempFolder dir;
  dir.Write("Base/SentList.dat", "old s");
  dir.Write("Base/WordList.dat", "old w");
  const PairPaths pair = PairIn(dir / "Base", kBaseFiles);
  // A writer that died right after the commit was made, before either rename.
  test::FaultEnv dying;
  size_t made = 0;
  {
    TempFolder scratch;
    scratch.Write("SentList.dat", "old s");
    scratch.Write("WordList.dat", "old w");
    test::FaultEnv counting;
    ASSERT_EQ(CommitPair(PairIn(scratch.path(), kBaseFiles), "new s", "new w", counting),
              FsError::None);
    for (size_t i = 0; i < counting.Trace().size(); ++i) {
      if (counting.Trace()[i].rfind("Rename ", 0) == 0 && made == 0) made = i + 1;
    }
  }
  dying.CrashAt(made);
  CommitPair(pair, "new s", "new w", dying);
  ASSERT_EQ(dir.Read("Base/SentList.dat"), "old s");

  FolderLock lock;
  EXPECT_EQ(OpenBaseFolder(dir / "Base", lock), FsError::None);
  EXPECT_TRUE(lock.Held());
  EXPECT_EQ(dir.Read("Base/SentList.dat"), "new s");
  EXPECT_EQ(dir.Read("Base/WordList.dat"), "new w");
  EXPECT_FALSE(dir.Exists(std::string("Base/") + std::string(kCommitRecordName)));
}

TEST(PairCommitTest, ASecondWriterWaitsBrieflyForTheFirst) {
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

}  // namespace
}  // namespace pvx
