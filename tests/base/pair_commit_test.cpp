/*
 * Checks how a sentence and keyword file pair is replaced and copied in a temporary folder. PairIn
 * finds the two files of a kind in a folder, and CommitPair writes both. CopyPair copies one pair
 * onto another and reports a result for each file and for the write.
 */
#include "base/pair_commit.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace pvx {
namespace {

using test::TempFolder;

TEST(PairCommitTest, FindsAPairInAnyLetterCaseAndReplacesItTogether) {
  TempFolder dir;
  dir.Write("Base/sentlist.DAT", "old s");
  dir.Write("Base/WORDLIST.dat", "old w");
  // The files are matched without regard to letter case, and the spelling found on disk is kept.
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
  // With true, the target of the missing source is removed.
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

}  // namespace
}  // namespace pvx
