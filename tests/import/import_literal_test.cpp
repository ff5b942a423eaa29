// The import learns in memory and writes the base once; the result must be byte for byte what
// learning every pair the slow way (both files read and rewritten on every pass) would leave,
// for generated dialogue files full of odd lines, in every combination of the two options.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "import/dialogue_file.h"
#include "import/dialogue_reader.h"
#include "import/learn_dialogue.h"
#include "support/core_fixture.h"
#include "support/literal_learning.h"
#include "support/temp_folder.h"

namespace pvx {
namespace {

using test::CoreFixture;
using test::FakeImportDialog;
using test::W1251;

const std::vector<std::string> kWords = {
    "Привет", "привет", "ПРИВЕТ", "мама", "Мама", "рама",    "здорово", "Здорово", "дела",
    "Как",    "кто-то", "да,нет", "ёлка", "Ёлка", "сегодня", "погода",  "хорошая", "hello",
    "Hello",  "нет",    "ну",     "у",    "2",    "(вроде)", "пришёл",  "дом"};

const std::vector<std::string> kOddLines = {
    "",      "  ",   "0",         " 0 ",       "-----", "----- ",   " -----",
    "\t",    "-",    "- ",        "-  ",       "00",    "- Привет", " -Как дела ",
    "-мама", "--ну", "  -далеко", "Привет>1-", "x\ny"};

// Sentences and keyword lines of an existing base that the import adds to: lone CR, an empty
// line, keyword lines without ">" or ids, text after the last "-", and no CR LF at the end.
const std::string kOldSentences = W1251("Привет\r\nмама\r\n\r\nХорошо\rДа\r\nЁлка");
const std::string kOldKeywords =
    W1251("Привет>1-\r\nбез стрелки\r\nмама>\r\nМАМА>2-xy\r\nздорово>1->2-\r\nёлка>1- 2-");

class DialogueGenerator {
 public:
  explicit DialogueGenerator(unsigned seed) : rng_(seed) {}

  std::string File(int lines) {
    std::string out;
    for (int i = 0; i < lines; ++i) {
      out += Line();
      out += Pick(30) == 0 ? "\r" : "\r\n";
    }
    if (Pick(2) == 0) out += Line();  // no line end after the last line
    return out;
  }

 private:
  std::string Line() {
    if (Pick(4) == 0) return W1251(kOddLines[Pick(kOddLines.size())]);
    std::string out = Pick(8) == 0 ? "- " : "";
    const int n = 1 + Pick(4);
    for (int i = 0; i < n; ++i) {
      if (i) out += Pick(5) == 0 ? ", " : " ";
      out += W1251(kWords[Pick(kWords.size())]);
    }
    if (Pick(3) == 0) out += "?";
    return out;
  }
  int Pick(size_t n) {
    return static_cast<int>(std::uniform_int_distribution<size_t>(0, n - 1)(rng_));
  }
  std::mt19937 rng_;
};

// A folder for the literal steps, in memory when the system has one: they replace both files
// on every pass, and syncing thousands of files to a disk would only measure the disk.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (root / "pvx-import-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void Write(const char* name, const std::string& bytes) const {
    if (ReplaceFile(path_ / name, bytes) != FsError::None) throw std::runtime_error(name);
  }
  std::string Read(const char* name) const {
    std::string bytes;
    ReadFile(path_ / name, bytes);
    return bytes;
  }

 private:
  std::filesystem::path path_;
};

bool Ignored(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return true;
  return line.substr(first, line.find_last_not_of(' ') - first + 1) == "0";
}

std::string Dash(std::string line) {
  const std::string head = line.substr(0, 2);
  if (line.size() > 2 && (head == "- " || head == " -")) {
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    line.erase(0, 1);
  }
  return line;
}

// The import's cycle as the program has always run it, with the end of the file dropping a
// question that has no answer, learning every pair with the literal file-per-pass steps.
void LiteralImport(const std::string& file, const std::filesystem::path& folder, bool twoKeys,
                   bool repeatCheck) {
  const Lines lines = SplitLines(file);
  ConversationState state;
  state.TwoKeys = twoKeys;
  state.RepeatCheck = repeatCheck;
  state.ImportRunning = true;
  size_t next = 0;
  auto readUtterance = [&](std::string& out) {
    while (next < lines.size()) {
      out = lines[next++];
      if (!Ignored(out)) return true;
    }
    return false;
  };
  while (next < lines.size()) {
    std::string question, answer;
    if (!readUtterance(question)) break;
    if (question == "-----") continue;
    if (!readUtterance(answer)) break;
    if (answer == "-----") continue;
    state.Question = Dash(question);
    test::LiteralUpdateBase(folder, state, Dash(answer));
  }
}

struct Options {
  bool twoKeys, repeatCheck;
};

void PrintTo(const Options& o, std::ostream* os) {
  *os << "twoKeys " << o.twoKeys << ", repeatCheck " << o.repeatCheck;
}

class ImportLiteral : public ::testing::TestWithParam<Options> {};

TEST_P(ImportLiteral, SameBytesAsLearningEveryPairInTheFiles) {
  const Options o = GetParam();
  for (unsigned seed = 1; seed <= 3; ++seed) {
    for (bool append : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (append ? ", append" : ", new base"));
      const std::string file = DialogueGenerator(seed).File(400);

      CoreFixture f;
      f.dir.Write("dialogue.txt", file);
      if (append) f.StoredBase("BaseЦель", kOldSentences, kOldKeywords);
      f.window.answers =
          append ? std::deque<bool>{true, false, false} : std::deque<bool>{false, false};
      FakeImportDialog dialog;
      ASSERT_EQ(f.core.StartImport(dialog, f.dir / "dialogue.txt", W1251("Цель"), o.twoKeys,
                                   o.repeatCheck),
                ImportStartOutcome::Imported);

      ScratchFolder literal;
      const std::string oldKeywords = append ? kOldKeywords : W1251("Привет>1-\r\n");
      literal.Write("SentList.dat", append ? kOldSentences : W1251("Привет\r\n"));
      literal.Write("WordList.dat", oldKeywords);
      LiteralImport(file, literal.path(), o.twoKeys, o.repeatCheck);

      ASSERT_EQ(f.dir.Read("BaseЦель/SentList.dat"), literal.Read("SentList.dat"));
      ASSERT_EQ(f.dir.Read("BaseЦель/WordList.dat"), literal.Read("WordList.dat"));
      ASSERT_NE(literal.Read("WordList.dat"), oldKeywords);  // the file taught something
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllOptions, ImportLiteral,
                         ::testing::Values(Options{false, false}, Options{true, false},
                                           Options{false, true}, Options{true, true}),
                         [](const auto& info) {
                           return std::string(info.param.twoKeys ? "TwoKeys" : "OneKey") +
                                  (info.param.repeatCheck ? "RepeatCheck" : "NoRepeatCheck");
                         });

// The last progress report an import gives.
class LastReport : public ImportObserver {
 public:
  void CycleDone(size_t linesRead, size_t pairsLearned, std::string_view lastAnswer) override {
    lines = linesRead;
    pairs = pairsLearned;
    answer = lastAnswer;
  }
  size_t lines = 0, pairs = 0;
  std::string answer;
};

void ExpectSameCounts(const ImportCounts& got, const ImportCounts& want) {
  EXPECT_EQ(got.linesRead, want.linesRead);
  EXPECT_EQ(got.pairsLearned, want.pairsLearned);
  EXPECT_EQ(got.sentencesAdded, want.sentencesAdded);
  EXPECT_EQ(got.keywordLinesAdded, want.keywordLinesAdded);
  EXPECT_EQ(got.lastAnswer, want.lastAnswer);
}

// Large files are learned on two threads, the second one pairing the lines, finding the words
// and (with the repeat check) taking the sentence steps. The base, the counts, the last report
// and the state must come out as learning every pair on one thread leaves them, on an indexed
// base and on a plain one, and also when the second thread gives up part way (as on a failure)
// and the first learns the rest.
TEST_P(ImportLiteral, SecondThreadLearnsWhatOneThreadLearns) {
  const Options o = GetParam();
  constexpr size_t kNever = static_cast<size_t>(-1);
  const struct {
    unsigned seed;
    bool indexed;
    size_t givesUpAfter;
  } cases[] = {
      {11, true, kNever}, {12, true, kNever}, {13, false, kNever}, {14, true, 0},
      {15, true, 1},      {16, true, 777},    {17, false, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + (c.indexed ? ", indexed" : ", plain") +
                 ", gives up after " + std::to_string(c.givesUpAfter));
    DialogueText dialogue;
    dialogue.Assign(DialogueGenerator(c.seed).File(3000));
    struct Run {
      WorkingBase base;
      ConversationState state;
      ImportCounts counts;
      LastReport report;
    } runs[2];
    for (int r = 0; r < 2; ++r) {
      Run& run = runs[r];
      run.base.sentences = SplitLines(kOldSentences);
      run.base.keywords = SplitLines(kOldKeywords);
      if (c.indexed) run.base.BuildIndexes();
      run.state.TwoKeys = o.twoKeys;
      run.state.RepeatCheck = o.repeatCheck;
      run.state.ImportRunning = true;
      run.state.LastAnswer = "last";
      run.counts = LearnDialogue(run.base, run.state, dialogue, &run.report,
                                 r == 0 ? kNever : 0, c.givesUpAfter);
    }
    const Run& one = runs[0];
    Run& two = runs[1];
    EXPECT_EQ(two.base.SentenceCount(), one.base.sentences.size());
    two.base.UnpackSentences();
    EXPECT_EQ(two.base.sentences, one.base.sentences);
    EXPECT_EQ(two.base.keywords, one.base.keywords);
    EXPECT_EQ(two.base.changed, one.base.changed);
    ExpectSameCounts(two.counts, one.counts);
    EXPECT_EQ(two.report.lines, one.counts.linesRead);
    EXPECT_EQ(two.report.pairs, one.counts.pairsLearned);
    EXPECT_EQ(two.report.answer, one.counts.lastAnswer);
    EXPECT_EQ(two.state.Question, one.state.Question);
    EXPECT_EQ(two.state.Words, one.state.Words);
    EXPECT_EQ(two.state.WordCount, one.state.WordCount);
    EXPECT_GT(one.counts.sentencesAdded, 0u);
  }
}

// What an import tells its observer: the lines counted, how often, and the last report, with
// whether a report ever ran past the count.
class Reports : public LastReport {
 public:
  void LinesCounted(size_t lines) override {
    total = lines;
    ++counted;
  }
  void CycleDone(size_t linesRead, size_t pairsLearned, std::string_view lastAnswer) override {
    LastReport::CycleDone(linesRead, pairsLearned, lastAnswer);
    if (counted > 0 && linesRead > total) pastCount = true;
  }
  size_t total = 0;
  int counted = 0;
  bool pastCount = false;
};

// The old base, indexed, and a state for importing into it.
void OldBase(WorkingBase& base, ConversationState& state, const Options& o) {
  base.sentences = SplitLines(kOldSentences);
  base.keywords = SplitLines(kOldKeywords);
  base.BuildIndexes();
  state.TwoKeys = o.twoKeys;
  state.RepeatCheck = o.repeatCheck;
  state.ImportRunning = true;
}

// One thread's learning of `text` on the old base, for comparison.
struct OneThread {
  OneThread(const std::string& text, const Options& o) {
    DialogueText dialogue;
    dialogue.Assign(text);
    OldBase(base, state, o);
    counts = LearnDialogue(base, state, dialogue, nullptr, static_cast<size_t>(-1));
  }
  WorkingBase base;
  ConversationState state;
  ImportCounts counts;
};

// The reading of `path` as it is learned, in chunks of `chunk` characters, on the old base;
// the reading must stream.
struct WhileRead {
  WhileRead(const std::filesystem::path& path, const Options& o, size_t chunk,
            size_t givesUpAfter = static_cast<size_t>(-1),
            const std::function<void()>& afterOpen = {}) {
    OldBase(base, state, o);
    EXPECT_EQ(reader.Open(path, 0, chunk), FsError::None);
    EXPECT_TRUE(reader.Streams());
    if (afterOpen) afterOpen();
    result = ReadAndLearnDialogue(reader, base, state, &reports, counts, givesUpAfter);
  }
  DialogueReader reader;
  WorkingBase base;
  ConversationState state;
  ImportCounts counts;
  Reports reports;
  FsError result = FsError::Other;
};

void ExpectSameLearning(WhileRead& two, const OneThread& one) {
  ASSERT_EQ(two.result, FsError::None);
  two.base.UnpackSentences();
  EXPECT_EQ(two.base.sentences, one.base.sentences);
  EXPECT_EQ(two.base.keywords, one.base.keywords);
  ExpectSameCounts(two.counts, one.counts);
  EXPECT_EQ(two.state.Question, one.state.Question);
  EXPECT_EQ(two.state.Words, one.state.Words);
  EXPECT_EQ(two.reports.counted, 1);
  EXPECT_EQ(two.reports.total, one.counts.linesRead);
  EXPECT_FALSE(two.reports.pastCount);
  EXPECT_EQ(two.reports.lines, one.counts.linesRead);
  EXPECT_EQ(two.reports.pairs, one.counts.pairsLearned);
  EXPECT_GT(one.counts.sentencesAdded, 0u);
}

// A large Windows-1251 file is read chunk by chunk while it is learned, by whichever thread
// would otherwise wait. Whatever the size of the chunks (down to one character, so that a chunk
// may end between CR and LF), what is learned must be what one thread learns from the whole
// text; also when the second thread gives up halfway, and for a file too short for one.
TEST_P(ImportLiteral, LearningAsTheFileIsReadLearnsWhatOneThreadLearns) {
  const Options o = GetParam();
  constexpr size_t kNever = static_cast<size_t>(-1);
  const struct {
    unsigned seed;
    int lines;
    size_t chunk, givesUpAfter;
  } cases[] = {
      {21, 3000, 1, kNever},   {22, 3000, 2, kNever},  {23, 3000, 3, kNever},
      {24, 3000, 64, kNever},  {25, 9000, DialogueReader::kChunk, kNever},
      {26, 3000, 5, 0},        {27, 3000, 100, 700},   {28, 120, 7, kNever},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", chunks of " + std::to_string(c.chunk) +
                 ", gives up after " + std::to_string(c.givesUpAfter));
    const std::string text = DialogueGenerator(c.seed).File(c.lines);
    test::TempFolder dir;
    dir.Write("d.txt", text);
    WhileRead two(dir / "d.txt", o, c.chunk, c.givesUpAfter);
    ExpectSameLearning(two, OneThread(text, o));
  }
}

// A file is learned as it was when it was opened: one that is cut short meanwhile, as far as
// it goes; one that grows, up to the size it had.
TEST_P(ImportLiteral, FileChangingWhileItIsReadIsLearnedAsItWasOpened) {
  const Options o = GetParam();
  const std::string text = DialogueGenerator(31).File(3000);
  test::TempFolder dir;
  dir.Write("d.txt", text);
  const size_t cut = text.size() / 2;
  {
    SCOPED_TRACE("cut short");
    WhileRead two(dir / "d.txt", o, 1000, static_cast<size_t>(-1),
                  [&] { std::filesystem::resize_file(dir / "d.txt", cut); });
    ExpectSameLearning(two, OneThread(text.substr(0, cut), o));
  }
  dir.Write("d.txt", text);
  {
    SCOPED_TRACE("grown");
    WhileRead two(dir / "d.txt", o, 1000, static_cast<size_t>(-1), [&] {
      std::ofstream(dir / "d.txt", std::ios::binary | std::ios::app) << text;
    });
    ExpectSameLearning(two, OneThread(text, o));
  }
}

}  // namespace
}  // namespace pvx
