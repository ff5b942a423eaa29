// The import learns in memory and writes the base once; the result must be byte for byte what
// learning every pair the slow way (both files read and rewritten on every pass) would leave,
// for generated dialogue files full of odd lines, in every combination of the two options.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "engine/learning.h"
#include "import/learn_dialogue.h"
#include "import/pairing.h"
#include "support/core_fixture.h"
#include "support/literal_learning.h"
#include "support/temp_folder.h"

namespace pvx {
namespace {

using test::CoreFixture;
using test::FakeImportDialog;
using test::TempFolder;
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

// The import's cycle as the program has always run it, learning every pair with the literal
// file-per-pass steps.
void LiteralImport(const std::string& file, const std::filesystem::path& folder, bool twoKeys,
                   bool repeatCheck) {
  ConversationState state;
  state.TwoKeys = twoKeys;
  state.RepeatCheck = repeatCheck;
  state.ImportRunning = true;
  for (const auto& [question, answer] : test::LiteralPairs(file)) {
    state.Question = question;
    test::LiteralUpdateBase(folder, state, answer);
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

      const TempFolder literal = TempFolder::InMemory();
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

// The last progress report an import gives, and the count of lines it heard.
class LastReport : public ImportObserver {
 public:
  void LinesCounted(size_t lines) override { total = lines; }
  void Progress(size_t linesRead, size_t pairsLearned, std::string_view lastAnswer) override {
    lines = linesRead;
    pairs = pairsLearned;
    answer = lastAnswer;
  }
  size_t total = 0, lines = 0, pairs = 0;
  std::string answer;
};

// Learns every pair with the learning step itself, on the state's word list.
class StepByStep : public PairSink {
 public:
  StepByStep(WorkingBase& base, ConversationState& state) : base_(base), state_(state) {}
  void Pair(std::string_view question, std::string_view answer) override {
    state_.Question = question;
    LearnReply(base_, state_, std::string(answer));
  }
  void CycleDone(size_t) override {}

 private:
  WorkingBase& base_;
  ConversationState& state_;
};

// The import finds the words of its questions without the state's word list and keeps counts:
// the lists, the state and the counts must come out as learning every pair with the learning
// step leaves them, on an indexed base and on a plain one.
TEST_P(ImportLiteral, LearnsWhatTheLearningStepLearnsPairByPair) {
  const Options o = GetParam();
  for (unsigned seed : {11u, 12u}) {
    for (bool indexed : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (indexed ? ", indexed" : ", plain"));
      const std::string file = DialogueGenerator(seed).File(3000);
      struct Run {
        WorkingBase base;
        ConversationState state;
      } runs[2];
      for (Run& run : runs) {
        run.base.Assign(SplitLines(kOldSentences), SplitLines(kOldKeywords));
        run.state.TwoKeys = o.twoKeys;
        run.state.RepeatCheck = o.repeatCheck;
        run.state.ImportRunning = true;
        run.state.LastAnswer = "last";
      }
      Run& import = runs[0];
      Run& steps = runs[1];
      if (indexed) import.base.BuildIndexes();
      LastReport report;
      const ImportCounts counts = LearnDialogue(import.base, import.state, file, &report);
      StepByStep sink(steps.base, steps.state);
      const size_t lines = PairDialogue(std::string_view(file), sink);

      EXPECT_EQ(import.base.SentenceText(), steps.base.SentenceText());
      EXPECT_EQ(import.base.Keywords(), steps.base.Keywords());
      EXPECT_EQ(import.base.Changed(), steps.base.Changed());
      EXPECT_EQ(import.state.Question, steps.state.Question);
      EXPECT_EQ(import.state.Words, steps.state.Words);
      EXPECT_EQ(import.state.WordCount, steps.state.WordCount);
      const std::vector<std::pair<std::string, std::string>> pairs = test::LiteralPairs(file);
      EXPECT_EQ(counts.linesRead, lines);
      EXPECT_EQ(counts.pairsLearned, pairs.size());
      EXPECT_EQ(counts.sentencesAdded,
                steps.base.SentenceCount() - SplitLines(kOldSentences).size());
      EXPECT_EQ(counts.keywordLinesAdded,
                steps.base.Keywords().size() - SplitLines(kOldKeywords).size());
      EXPECT_EQ(counts.lastAnswer, pairs.back().second);
      EXPECT_GT(counts.sentencesAdded, 0u);
      EXPECT_EQ(report.lines, counts.linesRead);
      EXPECT_EQ(report.pairs, counts.pairsLearned);
      EXPECT_EQ(report.answer, counts.lastAnswer);
    }
  }
}

}  // namespace
}  // namespace pvx
