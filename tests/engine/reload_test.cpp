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
    EXPECT_EQ(base.sentences, fresh.sentences);
    EXPECT_EQ(base.keywords, fresh.keywords);
    EXPECT_FALSE(base.changed);
    for (const std::string& word : words) {
      for (size_t from = 0; from <= fresh.keywords.size(); ++from)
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
  base.changed = true;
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
  EXPECT_EQ(base.sentences.size(), 3u);
  EXPECT_EQ(base.keywords.size(), 3u);
}

// Sentences appended while packing are found and numbered like lines, are written after the
// lines, and read back as lines; one holding a CR ends the packing and is split as usual.
TEST_F(ReloadTest, PackedSentencesAreFoundWrittenAndReadBackAsLines) {
  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "indexed" : "plain");
    folder.Write("SentList.dat", "one\r\ntwo\r\n");
    folder.Write("WordList.dat", "abcd>1-\r\n");
    WorkingBase base;
    ASSERT_EQ(base.Reload(Sent(), Word()), FsError::None);
    if (indexed) base.BuildIndexes();
    base.PackNewSentences(1);  // less room than needed: the packing grows
    EXPECT_EQ(base.AppendSentence("Three"), 3u);
    EXPECT_EQ(base.AppendSentence("two"), 4u);
    EXPECT_EQ(base.sentences.size(), 2u);
    EXPECT_EQ(base.SentenceCount(), 4u);
    EXPECT_EQ(base.Sentence(2), "Three");
    EXPECT_EQ(base.LastEqualSentence("THREE"), 3u);
    EXPECT_EQ(base.LastEqualSentence("TWO"), 4u);
    EXPECT_EQ(base.LastEqualSentence("five"), 0u);

    ASSERT_EQ(base.Save(Sent(), Word()), FsError::None);
    EXPECT_EQ(folder.Read("SentList.dat"), "one\r\ntwo\r\nThree\r\ntwo\r\n");
    ExpectReloadMatchesFreshLoad(base, {"abcd"});

    base.PackNewSentences(64);
    EXPECT_EQ(base.AppendSentence("six"), 5u);
    EXPECT_EQ(base.AppendSentence("x\ry"), 6u);  // ends the packing
    base.StartSentenceStep();
    EXPECT_EQ(base.AppendSentence("seven"), 8u);
    EXPECT_EQ(base.LastEqualSentence("SIX"), 5u);
    EXPECT_EQ(base.LastEqualSentence("y"), 7u);
    ASSERT_EQ(base.Save(Sent(), Word()), FsError::None);
    EXPECT_EQ(folder.Read("SentList.dat"),
              "one\r\ntwo\r\nThree\r\ntwo\r\nsix\r\nx\r\ny\r\nseven\r\n");
    ExpectReloadMatchesFreshLoad(base, {"abcd"});

    base.PackNewSentences(64);
    base.AppendSentence("eight");
    base.UnpackSentences();
    EXPECT_EQ(base.sentences.back(), "eight");
    EXPECT_EQ(base.SentenceCount(), base.sentences.size());
  }
}

// A large base packs its two lists on two threads; the files are what packing them one after
// the other gives.
TEST_F(ReloadTest, LargeBaseIsWrittenAsASmallOne) {
  WorkingBase base;
  for (int i = 0; i < 60000; ++i) base.sentences.push_back("sentence " + std::to_string(i));
  for (int i = 0; i < 7000; ++i) {
    base.keywords.push_back("word" + std::to_string(i) + ">" + std::to_string(i + 1) + "-");
  }
  ASSERT_EQ(base.Save(Sent(), Word()), FsError::None);
  EXPECT_EQ(folder.Read("SentList.dat"), JoinLines(base.sentences));
  EXPECT_EQ(folder.Read("WordList.dat"), JoinLines(base.keywords));
  ExpectReloadMatchesFreshLoad(base, {"word6999"});
}

TEST_F(ReloadTest, AnUnreadableFileEmptiesTheListsAndIsNotTakenForTheLastOne) {
  folder.Write("SentList.dat", "one\r\n");
  folder.Write("WordList.dat", "abcd>1-\r\n");
  WorkingBase base;
  ASSERT_EQ(base.Reload(Sent(), Word()), FsError::None);
  std::filesystem::remove(Word());
  std::filesystem::create_directory(Word());  // exists, cannot be read as a file
  EXPECT_NE(base.Reload(Sent(), Word()), FsError::None);
  EXPECT_TRUE(base.sentences.empty());
  EXPECT_TRUE(base.keywords.empty());
  std::filesystem::remove(Word());
  folder.Write("WordList.dat", "abcd>1-\r\n");
  ExpectReloadMatchesFreshLoad(base, {"abcd"});
}

}  // namespace
}  // namespace pvx::test
