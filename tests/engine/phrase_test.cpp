// Phrase analysis: cleaning, splitting, and the order in which the words of a phrase are tried.
#include "engine/phrase.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/learning.h"
#include "support/temp_folder.h"

namespace pvx::test {
namespace {

TEST(RemoveSigns, KeepsLettersAndSpacesTurnsBracketsAndHyphensIntoSpacesDropsTheRest) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Az az", "Az az"},
      {W1251("Привет, как дела?"), W1251("Привет как дела")},
      {W1251("да,нет"), W1251("данет")},  // a dropped comma glues the words
      {W1251("кто-то (вроде)"), W1251("кто то  вроде ")},
      {W1251("у меня 2 кота"), W1251("у меня  кота")},
      {W1251("Ёж ёж"), W1251("Ёж ёж")},
      {"a\xA0"
       "b",
       "a\xA0"
       "b"},                                     // no-break space is kept
      {"\t\"'!.;:<>_+=0123456789", ""},          // signs, digits, tab
      {W1251("№ § « » Ђ ў"), "     "},           // the other characters of 128-191
      {"?" + W1251("мир") + "?", W1251("мир")},  // "?" stands for unmappable input
  };
  for (const auto& c : cases) EXPECT_EQ(RemoveSigns(c.in), c.out) << c.in;
}

TEST(HasRussianLetter, RussianLettersYoAndTheNoBreakSpacePass) {
  const struct {
    std::string in;
    bool passes;
  } cases[] = {
      {W1251("привет"), true}, {W1251("hello я"), true}, {W1251("ё"), true},
      {W1251("Ё"), true},      {"\xA0", true},           {"", false},
      {"ok", false},           {"123 ?!", false},        {W1251("№ Ђ ў"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasRussianLetter(c.in), c.passes) << c.in;
}

// The words of a phrase, and the words handed to Answer by the reply loop in order (the last
// is the empty text at WordCount -1, unless the phrase had no words).
struct TriedCase {
  const char* phrase;
  std::vector<std::string> words, tried;
};

TEST(PhraseAnalysis, WordsAreTriedLongestFirstLaterFirstOnATieEachDistinctWordOnce) {
  const TriedCase cases[] = {
      {"Привет, как дела?", {"Привет", "как", "дела"}, {"Привет", "дела", "как", ""}},
      {"Мама мыла раму", {"Мама", "мыла", "раму"}, {"раму", "мыла", "Мама", ""}},
      {"Кто-то (вроде) пришёл",
       {"Кто", "то", "вроде", "пришёл"},
       {"пришёл", "вроде", "Кто", "то", ""}},
      {"Да,нет", {"Данет"}, {"Данет", ""}},
      {"Привет привет", {"Привет", "привет"}, {"привет", "Привет", ""}},
      {"Мир мир мир", {"Мир", "мир", "мир"}, {"мир", "Мир", ""}},
      {"  У меня 2 кота  ", {"У", "меня", "кота"}, {"кота", "меня", "У", ""}},
      {"ok", {"ok"}, {"ok", ""}},
      {"", {}, {""}},
      {"123", {}, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phrase);
    ConversationState state;
    ExtrWords(state, RemoveSigns(W1251(c.phrase)));
    std::vector<std::string> words, tried;
    for (const auto& w : c.words) words.push_back(W1251(w));
    for (const auto& w : c.tried) tried.push_back(W1251(w));
    EXPECT_EQ(state.Words, words);
    EXPECT_EQ(state.WordCount, static_cast<int>(words.size()));
    std::vector<std::string> got;
    for (int guard = 0; guard < 20; ++guard) {
      got.push_back(ExtrBiggest(state));
      if (state.WordCount <= 0) break;
      delBiggest(state);
    }
    EXPECT_EQ(got, tried);
    EXPECT_EQ(state.WordCount, words.empty() ? 0 : -1);
    EXPECT_TRUE(state.Words.empty());
  }
}

TEST(PhraseAnalysis, NoBreakSpaceBelongsToTheWord) {
  ConversationState state;
  ExtrWords(state,
            "a\xA0"
            "b  c ");
  EXPECT_EQ(state.Words, (std::vector<std::string>{"a\xA0"
                                                   "b",
                                                   "c"}));
}

TEST(PhraseAnalysis, RemovingTheLastWordGivesMinusOneEvenFromNoWords) {
  ConversationState state;
  ExtrWords(state, "");
  delBiggest(state);
  EXPECT_EQ(state.WordCount, -1);
  EXPECT_EQ(ExtrBiggest(state), "");
  ExtrWords(state, "one two");  // a new phrase starts afresh
  EXPECT_EQ(state.WordCount, 2);
}

// The words a learning step files a reply under, found with the state (as a turn does) and
// without it (as an import does), must be the same words: longest first, the later one on a
// tie, never a word equal to one already taken, none shorter than four letters.
TEST(StepWords, FoundWithoutTheStateAsWithIt) {
  const std::vector<std::string> table = {
      "",
      W1251("да нет"),                     // no word of four letters
      W1251("Привет, как дела?"),          // one, then too short
      W1251("мама мама Мама рама"),        // equal words go, a case-different one stays
      W1251("кто-то (вроде) да,нетушки"),  // hyphens and brackets split, commas glue
      W1251("раз1234 два!!!трииии"),       // digits and signs dropped inside a word
      "a\xA0"
      "bcd efgh",                   // the no-break space belongs to its word
      W1251("  книга  ручка  "),    // a tie goes to the later word
      "\t\t" + W1251("табуляция"),  // a tab is dropped, not a space
  };
  std::mt19937 rng(5);
  // Letters at the edges of their ranges, parting characters, and signs that glue (the codes
  // next to the letters' among them).
  const std::string alphabet = W1251("аАбБяЯёЁ") + "xXaAzZ -(),.\xA0!1@[`{\x7F\x80\xA7\xA9\xB7\xB9\xBF";
  std::string wordy = alphabet;
  for (int k = 0; k < 6; ++k) wordy += W1251("жЖюЮ") + "qQ";
  std::vector<std::string> phrases = table;
  for (int i = 0; i < 6000; ++i) {
    std::string phrase;
    // Short phrases and long ones, many around the lengths where the text is cut in blocks.
    const int length = i % 3 == 2   ? std::uniform_int_distribution<int>(60, 300)(rng)
                       : i % 3 == 1 ? std::uniform_int_distribution<int>(0, 66)(rng)
                                    : 64 * std::uniform_int_distribution<int>(1, 3)(rng) +
                                          std::uniform_int_distribution<int>(-3, 3)(rng);
    // Every other phrase mostly letters, for long words.
    const std::string& pool = i % 2 == 0 ? alphabet : wordy;
    for (int k = 0; k < length; ++k) {
      phrase += pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
    }
    phrases.push_back(phrase);
  }
  std::string glued;
  for (const std::string& phrase : phrases) {
    for (int passes = 1; passes <= 2; ++passes) {
      ConversationState state;
      std::string withState[2];
      const int expected = StepWords(state, phrase, passes, withState);
      std::string_view without[2];
      ASSERT_EQ(StepWords(phrase, passes, glued, without), expected) << phrase;
      for (int i = 0; i < expected; ++i) EXPECT_EQ(without[i], withState[i]) << phrase;
    }
  }
}

}  // namespace
}  // namespace pvx::test
