// In-memory learning against the literal file-per-pass learning, on thousands of generated
// exchanges over a working copy full of odd keyword lines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/learning.h"
#include "engine/working_base.h"
#include "support/engine_fixture.h"
#include "support/literal_learning.h"
#include "support/temp_folder.h"

namespace pvx::test {
namespace {

// Lone CR, an empty line, a line of spaces and no CR LF at the end.
const std::string kOddSentences = W1251("Привет\r\nмама\r\n\r\n  \r\nХорошо\rДа\r\nhello\r\nЁлка");
// No ">", no ids, text after the last "-", one keyword on several lines in mixed case, a
// second ">", an empty line, an empty keyword, leading zeros, no CR LF at the end.
const std::string kOddKeywords = W1251(
    "Привет>1-\r\nбез стрелки\r\nмама>\r\nМАМА>2-xy\r\nмама>3-\r\nздорово>1->2-\r\n\r\n>4-\r\n"
    "Привет>5-\r\nHello>1-007-\r\nёлка>1- 2-\r\nкто>1-");

const std::vector<std::string> kQuestionWords = {"Привет",
                                                 "привет",
                                                 "ПРИВЕТ",
                                                 "мама",
                                                 "Мама",
                                                 "здорово",
                                                 "Здорово",
                                                 "hello",
                                                 "Hello",
                                                 "кто",
                                                 "кто-то",
                                                 "да,нет",
                                                 "ёлка",
                                                 "Ёлка",
                                                 "рама",
                                                 "мыла",
                                                 "раму",
                                                 "дела",
                                                 "Как",
                                                 "у",
                                                 "2",
                                                 "сегодня",
                                                 "погода",
                                                 "хорошая",
                                                 "without",
                                                 "нет",
                                                 "ну",
                                                 "(вроде)",
                                                 "пришёл",
                                                 "\xC2\xA0"
                                                 "дом"};

const std::vector<std::string> kReplies = {"",
                                           " ",
                                           "Привет",
                                           "привет",
                                           "ПРИВЕТ",
                                           "Хорошо",
                                           "хорошо!",
                                           "Да",
                                           "да",
                                           "мама",
                                           "Ёлка",
                                           "ёлка",
                                           "hello",
                                           "Как дела?",
                                           "Нормально, а у тебя?",
                                           "Пока",
                                           "Кто там?",
                                           "  ",
                                           "Да ну",
                                           "Сегодня хорошая погода",
                                           "Мама мыла раму",
                                           "1-2-3",
                                           "x>y",
                                           "Привет>1-"};

// Deterministic source of questions and replies from one fixed seed, so every mode sees the same
// sequence of exchanges and a failing exchange number points to the same inputs on a rerun.
class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}
  // Builds zero to four words joined by blanks; about one joint in six is ", ", whose comma
  // RemoveSigns drops, gluing the two neighbouring words into one.
  std::string Phrase() {
    const int n = Pick(5);  // 0..4 words
    std::string out;
    for (int i = 0; i < n; ++i) {
      if (i) out += Pick(6) == 0 ? ", " : " ";
      out += W1251(kQuestionWords[Pick(kQuestionWords.size())]);
    }
    return out;
  }
  // About one reply in forty carries a lone CR, one in four of the rest is a generated phrase, and
  // the others come from kReplies.
  std::string Reply() {
    // The literal step writes this reply as it came, and a later file read splits it into two
    // lines, so the in-memory learning has to give the same result.
    if (Pick(40) == 0) return W1251("перевод\rстроки");  // what the file would split
    if (Pick(4) == 0) return Phrase();
    return W1251(kReplies[Pick(kReplies.size())]);
  }
  // Uniform index in 0..n-1; n must be at least 1, and each call advances rng_, so the order of
  // calls decides the generated text.
  int Pick(size_t n) {
    return static_cast<int>(std::uniform_int_distribution<size_t>(0, n - 1)(rng_));
  }

 private:
  std::mt19937 rng_;
};

// One combination of the flags copied into each ConversationState, plus whether the in-memory base
// builds indexes after loading; name labels the test instance.
struct Mode {
  const char* name;
  bool importRunning, twoKeys, repeatCheck, indexed;
};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

class LearningCompare : public ::testing::TestWithParam<Mode> {};

// Three copies start from the same odd files: literal is changed by the file-per-pass reference,
// memory is loaded once into a WorkingBase and saved now and then, and perStep is changed through
// Core on the first exchanges only.
TEST_P(LearningCompare, InMemoryLeavesTheSameFilesAndStateAsTheLiteralSteps) {
  const Mode mode = GetParam();
  const TempFolder literal = TempFolder::InMemory();
  const TempFolder memory = TempFolder::InMemory();
  const TempFolder perStep = TempFolder::InMemory();
  for (const TempFolder* f : {&literal, &memory, &perStep}) {
    f->Write("SentList.dat", kOddSentences);
    f->Write("WordList.dat", kOddKeywords);
  }
  WorkingBase base;
  ASSERT_EQ(base.Load(memory / "SentList.dat", memory / "WordList.dat"), FsError::None);
  // Indexes are built on the loaded lines, so the indexed modes must track every line that
  // learning appends or extends.
  if (mode.indexed) base.BuildIndexes();

  // Held through Core, one hold per exchange: load, learn, save every time.
  FakeWindow window;
  ScriptedRandom random;
  Core core(window, Places(perStep.path()), random);

  ConversationState lit, mem;
  // All three states get the same flags and starting question, so any later difference comes from
  // learning alone.
  for (ConversationState* s : {&lit, &mem, &core.State()}) {
    s->ImportRunning = mode.importRunning;
    s->TwoKeys = mode.twoKeys;
    s->RepeatCheck = mode.repeatCheck;
    s->Question = W1251("Здорово");
  }
  Generator gen(1234);
  constexpr int kExchanges = 1500;
  constexpr int kPerStepExchanges = 150;
  // Question, next answer and reply are drawn in the same order for every mode, so each mode meets
  // the same exchanges.
  for (int n = 0; n < kExchanges; ++n) {
    const std::string question = gen.Phrase();
    const std::string next = gen.Phrase();
    const std::string reply = gen.Reply();
    for (ConversationState* s : {&lit, &mem, &core.State()}) {
      // In import mode every exchange sets the question; otherwise only every seventh does (n = 0,
      // 7, 14...), and the rest learn against the question the previous step left, which is the
      // former LastAnswer.
      if (mode.importRunning || n % 7 == 0) s->Question = question;
      s->LastAnswer = next;
    }
    // The reference runs first, then the in-memory step on its own state; the words left over
    // after the step must match as well as the question.
    LiteralUpdateBase(literal.path(), lit, reply);
    LearnReply(base, mem, reply);
    ASSERT_EQ(mem.Question, lit.Question) << "exchange " << n;
    ASSERT_EQ(mem.Words, lit.Words) << "exchange " << n;
    ASSERT_EQ(mem.WordCount, lit.WordCount) << "exchange " << n;

    // Only the first 150 exchanges go through Core; its files must equal the literal ones after
    // every single step.
    if (n < kPerStepExchanges) {
      core.Learn(reply);
      ASSERT_EQ(perStep.Read("SentList.dat"), literal.Read("SentList.dat")) << "exchange " << n;
      ASSERT_EQ(perStep.Read("WordList.dat"), literal.Read("WordList.dat")) << "exchange " << n;
      ASSERT_EQ(core.State().Question, lit.Question);
    }
    // The in-memory base is written only at n = 99, 199, ... 1499 (the last exchange is also the
    // hundredth), so the comparison covers all changes gathered since the previous save.
    if (n % 100 == 99 || n == kExchanges - 1) {
      ASSERT_EQ(base.Save(memory / "SentList.dat", memory / "WordList.dat"), FsError::None);
      ASSERT_EQ(memory.Read("SentList.dat"), literal.Read("SentList.dat")) << "exchange " << n;
      ASSERT_EQ(memory.Read("WordList.dat"), literal.Read("WordList.dat")) << "exchange " << n;
    }
  }
  // Over all its learning steps Core must not have raised a single prompt.
  EXPECT_TRUE(window.prompts.empty());
}

// Ten modes: turn and import, one or two keys, with and without the repeat check, each with and
// without indexes; one sets twoKeys while importRunning stays off.
INSTANTIATE_TEST_SUITE_P(
    AllModes, LearningCompare,
    ::testing::Values(Mode{"Turn", false, false, false, false},
                      Mode{"TurnWithImportOptionsLeftOn", false, true, false, false},
                      Mode{"ImportOneKey", true, false, false, false},
                      Mode{"ImportTwoKeys", true, true, false, false},
                      Mode{"ImportTwoKeysRepeatCheck", true, true, true, false},
                      Mode{"ImportOneKeyRepeatCheck", true, false, true, false},
                      Mode{"TurnIndexed", false, false, false, true},
                      Mode{"ImportOneKeyIndexed", true, false, false, true},
                      Mode{"ImportTwoKeysIndexed", true, true, false, true},
                      Mode{"ImportTwoKeysRepeatCheckIndexed", true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pvx::test
