// Reply selection: keyword matching, the draw, and sound answers from damaged lists.
#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/learning.h"
#include "engine/random.h"
#include "engine/reply.h"
#include "engine/working_base.h"
#include "support/fake_window.h"
#include "support/temp_folder.h"

namespace pvx::test {
namespace {

TEST(KeywordMatches, ShortKeywordsAsPrefixesLongerOnesByMoreThanHalfOfTheirPositions) {
  const struct {
    const char *keyword, *word;
    bool matches;
  } cases[] = {
      {"Привет", "приветствую", true},  {"Привет", "Прив", true},
      {"Привет", "Пр", false},          {"Привет", "неприветливый", false},
      {"дела", "делать", true},         {"дела", "дел", false},
      {"дела", "тела", false},          {"ДЕЛА", "дела", true},
      {"abcdefgh", "abcdxxxx", false},  {"abcdefgh", "abcdexxx", true},
      {"abcdefg", "abcxxxx", false},    {"abcdefg", "abcdxxx", true},
      {"abcde", "abcdz", false},        {"Ёлка", "ёлки", false},
      {"Ёлка", "ёлкА", true},           {"", "что угодно", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeywordMatches(W1251(c.keyword), W1251(c.word)), c.matches)
        << c.keyword << " / " << c.word;
  }
}

WorkingBase Base(std::initializer_list<const char*> sentences,
                 std::initializer_list<const char*> keywords) {
  Lines s, k;
  for (auto line : sentences) s.push_back(W1251(line));
  for (auto line : keywords) k.push_back(W1251(line));
  WorkingBase base;
  base.Assign(std::move(s), std::move(k));
  return base;
}

std::optional<std::string> Choose(const WorkingBase& base, int wordCount, const char* word,
                                  std::initializer_list<double> draws) {
  ScriptedRandom random;
  random.values = draws;
  return ChooseReply(base, wordCount, W1251(word), random);
}

TEST(ChooseReply, FirstMatchingLineDecidesAndItsIdsAreDrawnHalvesToEven) {
  const WorkingBase base = Base({"один", "два", "три", "четыре"},
                                {"без стрелки", "дел>4-", "дела>1-2-3-", "Привет>1-2-3-"});
  EXPECT_EQ(Choose(base, 1, "дела", {0.9}), W1251("четыре"));  // "дел" matches first
  EXPECT_EQ(Choose(base, 1, "приветик", {0.1, 0.2}), W1251("один"));  // 0.3 -> 0, drawn again
  EXPECT_EQ(Choose(base, 1, "приветик", {0.5}), W1251("два"));        // 1.5 -> 2
  EXPECT_EQ(Choose(base, 1, "приветик", {0.84}), W1251("три"));       // 2.52 -> 3
  EXPECT_EQ(Choose(base, 1, "пока", {0.5}), std::nullopt);
}

// m × r exactly halfway between two whole numbers goes to the even one: 0.5 to 0, which is
// drawn again, 2.5 to 2 and 4.5 to 4, where rounding halves away from zero would give 1, 3
// and 5. The values are exact in binary, so that each product is exactly a half.
TEST(DrawIndex, HalvesGoToTheEvenNeighbour) {
  const struct {
    int m;
    std::initializer_list<double> draws;
    int index;
  } cases[] = {
      {5, {0.5}, 2},           {8, {0.5625}, 4},         {4, {0.625}, 2},
      {2, {0.25, 0.75}, 2},    {4, {0.125, 0.375}, 2},   {4, {0.875}, 4},
  };
  for (const auto& c : cases) {
    ScriptedRandom random;
    random.values = c.draws;
    EXPECT_EQ(DrawIndex(random, c.m), c.index) << c.m << " x " << *c.draws.begin();
  }
  // The same rule picks the id of a keyword line: the second of five for 2.5.
  EXPECT_EQ(Choose(Base({"а", "б", "в", "г", "д"}, {"Привет>1-2-3-4-5-"}), 1, "привет", {0.5}),
            W1251("б"));
}

TEST(ChooseReply, LastIdComesUpHalfAsOftenAsEachOther) {
  const WorkingBase base = Base({"один", "два", "три"}, {"Привет>1-2-3-"});
  ClockRandom random;
  std::map<std::string, int> seen;
  constexpr int kDraws = 50000;
  for (int i = 0; i < kDraws; ++i) ++seen[*ChooseReply(base, 1, W1251("привет"), random)];
  // Expected shares 2/5, 2/5, 1/5.
  EXPECT_NEAR(seen[W1251("один")] / double(kDraws), 0.4, 0.02);
  EXPECT_NEAR(seen[W1251("два")] / double(kDraws), 0.4, 0.02);
  EXPECT_NEAR(seen[W1251("три")] / double(kDraws), 0.2, 0.02);
}

TEST(ChooseReply, WithoutWordsTheHintAndWhenAllWereTriedAnySentence) {
  const WorkingBase one = Base({"Единственная"}, {"Привет>1-"});
  const std::string hint = W1251("Может, cтоит вводить предложения, cодержащие cлова ?...");
  EXPECT_EQ(AnswerHint(), hint);
  EXPECT_EQ(std::count(hint.begin(), hint.end(), 'c'), 3);  // Latin c, as the program has always said it
  EXPECT_EQ(Choose(one, 0, "привет", {0.5}), hint);
  for (double r : {0.6, 0.99}) EXPECT_EQ(Choose(one, -1, "", {r}), W1251("Единственная"));
  EXPECT_EQ(Choose(Base({"а", "б", "в", "г"}, {}), -1, "", {0.1, 0.4}), W1251("б"));
  EXPECT_EQ(Choose(Base({}, {}), -1, "", {0.5}), hint);
}

// Lists that the program never writes itself still give a sensible reply and never hang.
TEST(ChooseReply, DamagedListsAreAnsweredSoundly) {
  const std::string hint = AnswerHint();
  const struct {
    const char* name;
    WorkingBase base;
    int wordCount;
    std::initializer_list<double> draws;
    std::optional<std::string> reply;
  } cases[] = {
      {"unusable ids pass a line over", Base({"а", "б"}, {">1-", "Привет>0-9-1.5-x-", "Привет>2-"}),
       1, {0.5}, W1251("б")},
      {"a line without ids is passed over", Base({"а"}, {"Привет>", "Привет>1-xy"}), 1, {0.5},
       W1251("а")},
      {"no usable line is no match", Base({"а"}, {"Привет>5-", ">1-"}), 1, {0.5}, std::nullopt},
      {"a blank draw is drawn again among the rest", Base({"  ", "Да", ""}, {"Привет>1-2-3-"}), 1,
       {0.4, 0.9}, W1251("Да")},
      {"only blank ids: any other sentence", Base({"", "Ок", " "}, {"Привет>1-3-"}), 1, {0.4, 0.4, 0.9},
       W1251("Ок")},
      {"nothing but blanks: the hint", Base({"", " "}, {"Привет>1-2-"}), 1, {0.4}, hint},
      {"all tried, blank drawn: another sentence", Base({"Да", ""}, {}), -1, {0.9, 0.9},
       W1251("Да")},
      {"all tried, only blanks: the hint", Base({"", "  "}, {}), -1, {0.9}, hint},
      {"missing lists", Base({}, {}), 1, {0.5}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Choose(c.base, c.wordCount, "привет", c.draws), c.reply) << c.name;
}

// Reply selection keeps a packed copy of the keywords; it must follow every change of the lines.
TEST(ChooseReply, SeesKeywordLinesLearnedOrLoadedSinceTheLastReply) {
  WorkingBase base = Base({"Привет"}, {"Привет>1-"});
  ScriptedRandom random;
  EXPECT_EQ(ChooseReply(base, 1, W1251("здорово"), random), std::nullopt);
  ConversationState state;
  state.Question = W1251("Здорово");
  LearnReply(base, state, W1251("Как дела?"));
  EXPECT_EQ(ChooseReply(base, 1, W1251("здорово"), random), W1251("Как дела?"));

  TempFolder folder;
  folder.Write("SentList.dat", W1251("Один\r\nДва\r\n"));
  folder.Write("WordList.dat", W1251("Пока>2-\r\nЗдорово>1-\r\n"));  // as many lines as before
  ASSERT_EQ(base.Load(folder / "SentList.dat", folder / "WordList.dat"), FsError::None);
  EXPECT_EQ(ChooseReply(base, 1, W1251("здорово"), random), W1251("Один"));
  EXPECT_EQ(ChooseReply(base, 1, W1251("пока"), random), W1251("Два"));
}

TEST(ChooseReply, SourceThatNeverFitsStillEnds) {
  ScriptedRandom random;
  random.values = {0.0};  // always rounds to 0: out of range forever
  const WorkingBase base = Base({"а", "б"}, {"Привет>1-2-"});
  EXPECT_TRUE(ChooseReply(base, 1, W1251("привет"), random).has_value());
  EXPECT_TRUE(ChooseReply(base, -1, "", random).has_value());
}

}  // namespace
}  // namespace pvx::test
