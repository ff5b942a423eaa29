// Learning on an indexed working copy whose keyword lines are long enough to be summarised
// rather than read on every step, against the literal file-per-pass learning; and the one-pass
// word finding of learning against cleaning and splitting a phrase in two steps.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/learning.h"
#include "engine/phrase.h"
#include "engine/working_base.h"
#include "support/literal_learning.h"
#include "support/temp_folder.h"

namespace pvx::test {
namespace {

// Eleven sentences; keyword lines far longer than a summary threshold, full of odd ids whose
// values still count: leading zeros, signs, blanks, an empty id, a second ">", and text after
// the last "-" ("1", which the next id written turns into "12"; "xy", which makes "xy7" and
// so an id of value 0).
struct Fixture {
  std::string sentences, keywords;
};

Fixture LongLines() {
  Fixture f;
  for (int i = 1; i <= 11; ++i) f.sentences += W1251("предложение ") + std::to_string(i) + "\r\n";
  std::string padding;
  for (int i = 0; i < 40; ++i) padding += "000000009-";  // value 9, many times over
  f.keywords += W1251("мама>") + padding + "01-+3- 4-5 --x>6-1\r\n";
  f.keywords += W1251("Папа>") + padding + "+10-xy\r\n";
  f.keywords += W1251("МАМА>") + padding + "7-\r\n";  // the same keyword again
  f.keywords += W1251("дедушка>") + padding + "\r\n";
  f.keywords += W1251("бабушка>") + std::string(300, '5') + "\r\n";  // no id at all
  return f;
}

struct Mode {
  const char* name;
  bool importRunning, twoKeys, repeatCheck, indexed;
};

void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

class LongKeywordLines : public ::testing::TestWithParam<Mode> {};

TEST_P(LongKeywordLines, LearningLeavesTheSameFilesAsTheLiteralSteps) {
  const Mode mode = GetParam();
  const Fixture fixture = LongLines();
  TempFolder literal, memory;
  for (const TempFolder* f : {&literal, &memory}) {
    f->Write("SentList.dat", fixture.sentences);
    f->Write("WordList.dat", fixture.keywords);
  }
  WorkingBase base;
  ASSERT_EQ(base.Load(memory / "SentList.dat", memory / "WordList.dat"), FsError::None);
  if (mode.indexed) base.BuildIndexes();

  // Questions built from the long lines' keywords; replies that are old sentences (ids the
  // lines hold, in odd spellings or not), or new ones (ids the tails turn into).
  const std::vector<std::string> words = {"мама", "Папа", "дедушка", "бабушка", "МАМА", "кот"};
  std::vector<std::string> replies = {"новое", "другое", "ещё одно"};
  for (int i : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11}) replies.push_back("предложение " + std::to_string(i));
  std::mt19937 rng(99);
  auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };

  ConversationState lit, mem;
  for (ConversationState* s : {&lit, &mem}) {
    s->ImportRunning = mode.importRunning;
    s->TwoKeys = mode.twoKeys;
    s->RepeatCheck = mode.repeatCheck;
  }
  for (int n = 0; n < 300; ++n) {
    const std::string question = W1251(words[pick(words.size())] + " " + words[pick(words.size())]);
    const std::string reply = W1251(replies[pick(replies.size())]);
    for (ConversationState* s : {&lit, &mem}) s->Question = question;
    LiteralUpdateBase(literal.path(), lit, reply);
    LearnReply(base, mem, reply);
    if (n % 10 == 9 || n < 20) {
      ASSERT_EQ(base.Save(memory / "SentList.dat", memory / "WordList.dat"), FsError::None);
      ASSERT_EQ(memory.Read("WordList.dat"), literal.Read("WordList.dat")) << "exchange " << n;
      ASSERT_EQ(memory.Read("SentList.dat"), literal.Read("SentList.dat")) << "exchange " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LongKeywordLines,
    ::testing::Values(Mode{"ImportOneKeyRepeatCheckIndexed", true, false, true, true},
                      Mode{"ImportTwoKeysRepeatCheckIndexed", true, true, true, true},
                      Mode{"ImportTwoKeysIndexed", true, true, false, true},
                      Mode{"TurnIndexed", false, false, false, true},
                      Mode{"Turn", false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The tail rule on its own: "1" and the id 2 make the id 12, which later links sentence 12.
TEST(LongKeywordLines, IdWrittenAfterTrailingTextJoinsIt) {
  const Fixture fixture = LongLines();
  TempFolder folder;
  folder.Write("SentList.dat", fixture.sentences);
  folder.Write("WordList.dat", fixture.keywords);
  WorkingBase base;
  ASSERT_EQ(base.Load(folder / "SentList.dat", folder / "WordList.dat"), FsError::None);
  base.BuildIndexes();
  ConversationState state;
  state.ImportRunning = true;
  state.RepeatCheck = true;
  const std::string before = base.Keywords()[0];
  state.Question = W1251("мама");
  LearnReply(base, state, W1251("предложение 2"));  // id 2: the line ends "-12-" now
  EXPECT_EQ(base.Keywords()[0], before + "2-");
  state.Question = W1251("мама");
  LearnReply(base, state, W1251("двенадцатое"));  // sentence 12 is linked already
  EXPECT_EQ(base.Keywords()[0], before + "2-");
  EXPECT_EQ(base.SentenceCount(), 12u);
}

// Phrases of letters, signs, brackets, hyphens, digits, blanks and no-break spaces.
TEST(ExtrCleanWords, FindsTheWordsOfCleaningAndSplittingReusingTheWordsBefore) {
  const std::string alphabet = W1251("аЯёЁzZ  -()!,.?09\t>") + "\xA0\x98\xB9\xA0";
  std::mt19937 rng(5);
  ConversationState oneGo, twoSteps;
  for (int n = 0; n < 3000; ++n) {
    std::string phrase;
    const size_t length = std::uniform_int_distribution<size_t>(0, 40)(rng);
    for (size_t i = 0; i < length; ++i) {
      phrase += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
    }
    ExtrCleanWords(oneGo, phrase);
    ExtrWords(twoSteps, RemoveSigns(phrase));
    ASSERT_EQ(oneGo.Words, twoSteps.Words) << phrase;
    ASSERT_EQ(oneGo.WordCount, twoSteps.WordCount) << phrase;
    if (n % 3 == 0) delBiggest(oneGo);  // words left over from before must not leak in
  }
}

}  // namespace
}  // namespace pvx::test
