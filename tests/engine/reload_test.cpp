// Loading a working copy again into a WorkingBase that last read or wrote it: whatever it
// keeps, the result must be what a fresh load of the files gives.
#include <gtest/gtest.h>

#include <string>

#include "engine/working_base.h"
#include "support/temp_folder.h"

namespace pvx::test {
namespace {

class ReloadTest : public ::testing::Test {
 protected:
  std::filesystem::path Sent() const { return folder / "SentList.dat"; }
  std::filesystem::path Word() const { return folder / "WordList.dat"; }

  // Reloads `base` and checks it against a fresh load: the lines, and the keyword lookup
  // (which reads the keyword directory) for each of `words`.
  void ExpectReloadMatchesFreshLoad(WorkingBase& base, std::initializer_list<std::string> words) {
    ASSERT_EQ(base.Reload(Sent(), Word()), FsError::None);
    WorkingBase fresh;
    ASSERT_EQ(fresh.Load(Sent(), Word()), FsError::None);
    EXPECT_EQ(base.SentenceText(), fresh.SentenceText());
    EXPECT_EQ(base.Keywords(), fresh.Keywords());
    EXPECT_FALSE(base.Changed());
    for (const std::string& word : words) {
      for (size_t from = 0; from <= fresh.Keywords().size(); ++from)
        EXPECT_EQ(base.NextKeywordLine(word, from), fresh.NextKeywordLine(word, from))
            << word << " from " << from;
    }
  }

  TempFolder folder;
};

TEST_F(ReloadTest, KeptLinesFollowWhatTheFilesHoldNow) {
  folder.Write("SentList.dat", "one\r\ntwo\r\n");
  folder.Write("WordList.dat", "abcd>1-\r\nefgh>2-\r\n");
  WorkingBase base;
  ASSERT_EQ(base.Reload(Sent(), Word()), FsError::None);
  ASSERT_EQ(base.NextKeywordLine("efgh", 0), 1u);  // the directory is built

  // Unchanged files, after a load and after a save of learned lines.
  ExpectReloadMatchesFreshLoad(base, {"abcd", "efgh"});
  base.AppendSentence("three");
  base.AppendKeywordLine("ijkl>3-");
  ASSERT_EQ(base.Save(Sent(), Word()), FsError::None);
  ExpectReloadMatchesFreshLoad(base, {"abcd", "ijkl"});

  // Files changed by someone else: same sizes and line counts, other keywords.
  folder.Write("SentList.dat", "ONE\r\ntwo\r\nthree\r\n");
  folder.Write("WordList.dat", "efgh>1-\r\nabcd>2-\r\nijkl>3-\r\n");
  ExpectReloadMatchesFreshLoad(base, {"abcd", "efgh", "ijkl"});

  // A save that was not followed by the files (someone wrote them in between).
  base.AppendKeywordLine("mnop>1-");
  ASSERT_EQ(base.Save(Sent(), Word()), FsError::None);
  folder.Write("WordList.dat", "mnop>2-\r\n");
  ExpectReloadMatchesFreshLoad(base, {"mnop", "abcd"});

  // Files gone: empty lists, then files back again.
  std::filesystem::remove(Sent());
  std::filesystem::remove(Word());
  ExpectReloadMatchesFreshLoad(base, {"mnop"});
  folder.Write("SentList.dat", "x\r\n");
  folder.Write("WordList.dat", "mnop>1-\r\n");
  ExpectReloadMatchesFreshLoad(base, {"mnop"});
}

TEST_F(ReloadTest, SavedLinesHoldingACarriageReturnAreReadBackAsTheFileSplitsThem) {
  folder.Write("SentList.dat", "one\r\n");
  folder.Write("WordList.dat", "abcd>1-\r\n");
  WorkingBase base;
  ASSERT_EQ(base.Reload(Sent(), Word()), FsError::None);
  base.AppendSentence("two\rthree");
  base.AppendKeywordLine("ef\rgh>2-");
  ASSERT_EQ(base.Save(Sent(), Word()), FsError::None);
  ExpectReloadMatchesFreshLoad(base, {"abcd", "ef", "gh"});
  EXPECT_EQ(base.SentenceCount(), 3u);
  EXPECT_EQ(base.Keywords().size(), 3u);
}

TEST_F(ReloadTest, AnUnreadableFileEmptiesTheListsAndIsNotTakenForTheLastOne) {
  folder.Write("SentList.dat", "one\r\n");
  folder.Write("WordList.dat", "abcd>1-\r\n");
  WorkingBase base;
  ASSERT_EQ(base.Reload(Sent(), Word()), FsError::None);
  std::filesystem::remove(Word());
  std::filesystem::create_directory(Word());  // exists, cannot be read as a file
  EXPECT_NE(base.Reload(Sent(), Word()), FsError::None);
  EXPECT_EQ(base.SentenceCount(), 0u);
  EXPECT_TRUE(base.Keywords().empty());
  std::filesystem::remove(Word());
  folder.Write("WordList.dat", "abcd>1-\r\n");
  ExpectReloadMatchesFreshLoad(base, {"abcd"});
}

}  // namespace
}  // namespace pvx::test
