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

// The step of a commit of a pair whose trace line starts with `what` and holds `about`, first.
size_t StepOf(const std::string& what, const std::string& about) {
  TempFolder scratch;
  scratch.Write("SentList.dat", "old s");
  scratch.Write("WordList.dat", "old w");
  test::FaultEnv counting;
  EXPECT_EQ(CommitPair(PairIn(scratch.path(), kBaseFiles), "new s", "new w", counting),
            FsError::None);
  for (size_t i = 0; i < counting.Trace().size(); ++i) {
    const std::string& step = counting.Trace()[i];
    if (step.rfind(what, 0) == 0 && step.find(about) != std::string::npos) return i + 1;
  }
  return 0;
}

// A writer of the pair in `folder` that died right after its commit was made.
void DieAfterTheCommit(const std::filesystem::path& folder) {
  test::FaultEnv dying;
  dying.CrashAt(StepOf("Rename ", ""));  // the commit is made, nothing renamed yet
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

// A writer of the pair in `folder` that died before its commit was made: its record is torn.
void DieBeforeTheCommit(const std::filesystem::path& folder) {
  test::FaultEnv dying;
  dying.CrashAt(StepOf("CreateFile ", ".tmp"));  // the record is written, no new file yet
  CommitPair(PairIn(folder, kBaseFiles), "new s", "new w", dying);
}

// A medium that cannot be written: every step that would change it is refused.
class ReadOnlyEnv : public test::FaultEnv {
 public:
  FsError CreateFile(const std::filesystem::path&, unsigned, int&) override { return kRo; }
  FsError Rename(const std::filesystem::path&, const std::filesystem::path&, bool) override {
    return kRo;
  }
  FsError RemoveFile(const std::filesystem::path&) override { return kRo; }
  FsError MakeFolder(const std::filesystem::path&) override { return kRo; }
  FsError RemoveFolder(const std::filesystem::path&) override { return kRo; }

 private:
  static constexpr FsError kRo = FsError::NoPermission;
};

TEST(OpeningTest, AReaderSeesAWholePairWhereverAWriterStopped) {
  for (const bool made : {false, true}) {
    SCOPED_TRACE(made ? "made" : "not made");
    TempFolder dir;
    dir.Write("Base/SentList.dat", "old s");
    dir.Write("Base/WordList.dat", "old w");
    made ? DieAfterTheCommit(dir / "Base") : DieBeforeTheCommit(dir / "Base");
    ASSERT_TRUE(dir.Exists("Base/" + std::string(kCommitRecordName)));

    // On a read-only medium: the files as the record leaves them, or word that a change waits.
    ReadOnlyEnv readOnly;
    FolderLock lock;
    EXPECT_EQ(OpenBaseForReading(dir / "Base", lock, readOnly),
              made ? FsError::PendingChange : FsError::None);
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(dir.Read("Base/SentList.dat"), "old s");
    EXPECT_EQ(dir.Read("Base/WordList.dat"), "old w");
    lock.Release();

    // Where it can be written, the record is settled first.
    EXPECT_EQ(OpenBaseForReading(dir / "Base", lock, Env::Default()), FsError::None);
    EXPECT_EQ(dir.Read("Base/SentList.dat"), made ? "new s" : "old s");
    EXPECT_EQ(dir.Read("Base/WordList.dat"), made ? "new w" : "old w");
    EXPECT_FALSE(dir.Exists("Base/" + std::string(kCommitRecordName)));

    // Readers share the lock; a writer waits for them.
    FolderLock second, writer;
    EXPECT_EQ(OpenBaseForReading(dir / "Base", second, Env::Default()), FsError::None);
    EXPECT_EQ(writer.Take(dir / "Base"), FsError::Locked);
  }
}

}  // namespace
}  // namespace pvx
