// Which dialogue files are read as they are learned, and that the way of reading never changes
// what is learned.
#include "import/dialogue_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/text_file.h"
#include "import/learn_dialogue.h"
#include "support/temp_folder.h"

namespace pvx {
namespace {

using test::TempFolder;
using test::W1251;

// The count of lines, and whether it came before the first report.
class Counted : public ImportObserver {
 public:
  void LinesCounted(size_t lines) override {
    total = lines;
    ++times;
  }
  void CycleDone(size_t, size_t, std::string_view) override {
    if (times == 0) reportBeforeCount = true;
  }
  size_t total = 0;
  int times = 0;
  bool reportBeforeCount = false;
};

// Only a regular file that is surely Windows-1251 is read as it is learned: a UTF-8 file (with
// or without the byte order mark), one of plain ASCII, which may yet be either, and one below
// the size from which files stream are read whole. Either way the file is learned as
// ReadDialogue reads it, and the lines are counted once.
TEST(DialogueReader, OnlyWindows1251FilesAreReadAsTheyAreLearned) {
  const std::string talk = "Привет, как дела?\r\n- Хорошо!\r\nЧто нового?\r\nНичего\r\n";
  const struct {
    const char* name;
    std::string bytes;
    size_t streamFrom;
    bool streams;
  } cases[] = {
      {"Windows-1251", W1251(talk), 0, true},
      {"ASCII first, then Windows-1251", "Hi there\r\nHello\r\n" + W1251(talk), 0, true},
      {"UTF-8", talk, 0, false},
      {"UTF-8 with the mark", "\xEF\xBB\xBF" + talk, 0, false},
      {"ASCII", "Hi there\r\nHello\r\nHow are you?\r\nFine\r\n", 0, false},
      {"small", W1251(talk), DialogueReader::kStreamFrom, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    dir.Write("d.txt", c.bytes);

    DialogueText dialogue;
    ASSERT_EQ(ReadDialogue(dir / "d.txt", dialogue, false), FsError::None);
    WorkingBase expected;
    ConversationState plain;
    const ImportCounts want = LearnDialogue(expected, plain, dialogue, nullptr);

    DialogueReader reader;
    ASSERT_EQ(reader.Open(dir / "d.txt", c.streamFrom), FsError::None);
    EXPECT_EQ(reader.Streams(), c.streams);
    WorkingBase base;
    ConversationState state;
    Counted counted;
    ImportCounts got;
    ASSERT_EQ(ReadAndLearnDialogue(reader, base, state, &counted, got), FsError::None);
    EXPECT_EQ(got.linesRead, want.linesRead);
    EXPECT_EQ(got.pairsLearned, want.pairsLearned);
    EXPECT_EQ(got.lastAnswer, want.lastAnswer);
    EXPECT_GT(got.pairsLearned, 0u);
    base.UnpackSentences();
    EXPECT_EQ(base.sentences, expected.sentences);
    EXPECT_EQ(base.keywords, expected.keywords);
    EXPECT_EQ(counted.times, 1);
    EXPECT_EQ(counted.total, dialogue.lineCount);
    if (!c.streams) {
      EXPECT_FALSE(counted.reportBeforeCount);
    }
  }
}

// A pipe, as in "parlovex-import <(zcat talk.gz) Base", can be read only once: it is read whole
// from the file as it was opened.
TEST(DialogueReader, PipeIsReadWholeAsItWasOpened) {
  TempFolder dir;
  const std::filesystem::path pipe = dir / "talk";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string text = W1251("Привет!\r\nЗдравствуй\r\nКак дела?\r\nХорошо\r\n");
  std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << text; });
  DialogueReader reader;
  const FsError opened = reader.Open(pipe, 0);
  WorkingBase base;
  ConversationState state;
  ImportCounts counts;
  const FsError read = ReadAndLearnDialogue(reader, base, state, nullptr, counts);
  writer.join();
  ASSERT_EQ(opened, FsError::None);
  EXPECT_FALSE(reader.Streams());
  ASSERT_EQ(read, FsError::None);
  EXPECT_EQ(counts.linesRead, 4u);
  EXPECT_EQ(counts.pairsLearned, 2u);
  EXPECT_EQ(counts.lastAnswer, W1251("Хорошо"));
}

TEST(DialogueReader, FilesThatCannotBeReadAreRefused) {
  TempFolder dir;
  DialogueReader missing;
  EXPECT_EQ(missing.Open(dir / "none.txt", 0), FsError::FileNotFound);
  DialogueReader folder;
  EXPECT_EQ(folder.Open(dir.path(), 0), FsError::Other);
}

}  // namespace
}  // namespace pvx
