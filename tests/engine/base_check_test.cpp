// The base check: each fault on a small base of its own, what the repair makes of it, and on
// generated bases that a repaired base is sound and that only a faulty base is changed.
#include "engine/base_check.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/cp1251.h"
#include "engine/base_export.h"
#include "engine/sentence_links.h"
#include "engine/sentence_search.h"
#include "support/temp_folder.h"

namespace pvx::test {
namespace {

// Converts the UTF-8 literals to Windows-1251, the encoding the base functions work on.
Lines L(std::initializer_list<const char*> utf8) {
  Lines out;
  for (const char* line : utf8) out.push_back(W1251(line));
  return out;
}

// Faults as "kind line text" strings, for comparing with a table.
std::vector<std::string> Faults(const Lines& sentences, const Lines& keywords) {
  // Indexed by the integer value of Fault::kind, so the order must follow that enumeration.
  static const char* const kKinds[] = {"blank", "range", "malformed", "unfinished",
                                       "no-id", "empty", "repeat"};
  std::vector<std::string> out;
  FindFaults(sentences, keywords, [&](const Fault& f) {
    // An example entry is "repeat 3 ПРИВЕТ of 1": kind, line, the text when there is any, and the
    // earlier line when it is not 0.
    std::string s = std::string(kKinds[static_cast<int>(f.kind)]) + " " + std::to_string(f.line);
    if (!f.text.empty()) s += " " + f.text;
    if (f.earlier) s += " of " + std::to_string(f.earlier);
    out.push_back(s);
  });
  return out;
}

struct FaultCase {
  const char* what;
  Lines sentences, keywords;
  std::vector<std::string> faults;
  Lines repairedSentences, repairedKeywords;
};

// In the blank-sentence case sentences 2 and 3 go, so Пока moves from id 4 to 2 and "пока>3-4-"
// becomes "пока>2-", while "пусто>2-" links only a blank sentence and is dropped whole.
std::vector<FaultCase> FaultCases() {
  return {
      {"sound, with a line without '>' and odd but readable ids",
       L({"Привет", "Как дела?"}),
       L({"Привет>1-", "заметка", "", "дела>02-1.0-"}),
       {},
       L({"Привет", "Как дела?"}),
       L({"Привет>1-", "заметка", "", "дела>02-1.0-"})},
      {"blank sentences go and the later ids move down",
       L({"Привет", "", "   ", "Пока"}),
       L({"Привет>1-2-", "пока>3-4-", "пусто>2-"}),
       {"blank 2", "blank 3"},
       L({"Привет", "Пока"}),
       L({"Привет>1-", "пока>2-"})},
      {"ids out of range",
       L({"А", "Б"}),
       L({"кот>0-1-3-", "пёс>99999999999999999999-2-"}),
       {"range 1 0", "range 1 3", "range 2 99999999999999999999"},
       L({"А", "Б"}),
       L({"кот>1-", "пёс>2-"})},
      {"malformed ids and text after the last '-'",
       L({"А", "Б"}),
       L({"кот>abc-1-1.5--", "пёс>2-x", "ёж>1-2"}),
       {"malformed 1 abc", "malformed 1 1.5", "malformed 1", "unfinished 2 x", "unfinished 3 2"},
       L({"А", "Б"}),
       L({"кот>1-", "пёс>2-", "ёж>1-"})},
      {"keyword lines without an id that names a sentence",
       L({"А"}),
       L({"кот>", "пёс>7-", "ёж>1-"}),
       {"no-id 1", "range 2 7", "no-id 2"},
       L({"А"}),
       L({"ёж>1-"})},
      {"an empty keyword", L({"А"}), L({">1-", "ёж>1-"}), {"empty 1"}, L({"А"}), L({"ёж>1-"})},
      {"a keyword's lines merged into its first, ids in first-seen order",
       L({"А", "Б", "В"}),
       L({"Привет>1-2-", "дела>3-", "ПРИВЕТ>3-2-", "привет>1-3-1-"}),
       {"repeat 3 ПРИВЕТ of 1", "repeat 4 привет of 1"},
       L({"А", "Б", "В"}),
       L({"Привет>1-2-3-", "дела>3-"})},
      {"a line without ids does not count as the keyword's first",
       L({"А", "Б"}),
       L({"кот>", "Кот>2-", "КОТ>1-"}),
       {"no-id 1", "repeat 3 КОТ of 2"},
       L({"А", "Б"}),
       L({"Кот>2-1-"})},
      {"everything blank leaves empty lists but the lines without '>'",
       L({"", " "}),
       L({"кот>1-2-", "заметка"}),
       {"blank 1", "blank 2"},
       L({}),
       L({"заметка"})},
  };
}

TEST(BaseCheck, FindsEachFaultAndRepairsIt) {
  for (const FaultCase& c : FaultCases()) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> want;
    // Fault texts hold keyword text, so the expected strings are converted to Windows-1251 like
    // the base itself.
    for (const std::string& f : c.faults) want.push_back(W1251(f));
    EXPECT_EQ(Faults(c.sentences, c.keywords), want);

    Lines sentences = c.sentences, keywords = c.keywords;
    const RepairCounts counts = RepairBase(sentences, keywords);
    // The repair reports a change exactly when faults were found, and afterwards none may remain.
    EXPECT_EQ(counts.Changed(), !c.faults.empty());
    EXPECT_EQ(sentences, c.repairedSentences);
    EXPECT_EQ(keywords, c.repairedKeywords);
    EXPECT_TRUE(Faults(sentences, keywords).empty());
  }
}

TEST(BaseCheck, RepairCountsWhatItDid) {
  Lines sentences = L({"А", "", "Б"});
  // With sentence 2 blank: 9 is out of range, "x" and the trailing "1" are malformed, "пёс>" has
  // no ids, ">1-" is empty, КОТ merges into кот, and "пусто>2-" and the 2 in "ёж" are the two
  // blank links; 3 becomes 2 after the renumbering.
  Lines keywords = L({"кот>1-9-x-", "пёс>", ">1-", "КОТ>3-", "пусто>2-", "ёж>2-3-1"});
  const RepairCounts c = RepairBase(sentences, keywords);
  EXPECT_EQ(c.idsOutOfRange, 1u);
  EXPECT_EQ(c.malformedIds, 2u);  // "x" and the "1" after the last "-"
  EXPECT_EQ(c.linesWithoutIds, 1u);
  EXPECT_EQ(c.emptyKeywords, 1u);
  EXPECT_EQ(c.mergedLines, 1u);
  EXPECT_EQ(c.blankSentences, 1u);
  EXPECT_EQ(c.blankLinks, 2u);
  EXPECT_EQ(c.linesOfBlanks, 1u);
  EXPECT_EQ(keywords, L({"кот>1-2-", "ёж>2-"}));
}

TEST(BaseCheck, CountsABase) {
  const Lines sentences = L({"Привет", "Как дела?", "", "Пока", "Никто"});
  // ДЕЛА repeats дела, 9 is out of range, "abc" is malformed and leaves "кот>abc" without an id,
  // and ">5-" is the empty keyword; "заметка" has no '>'.
  const Lines keywords = L({"Привет>1-2-2-", "заметка", "дела>2-9-", "ДЕЛА>4-", ">5-", "кот>abc"});
  const BaseStats s = CountBase(sentences, keywords);
  EXPECT_EQ(s.sentences, 5u);
  EXPECT_EQ(s.keywordLines, 5u);
  EXPECT_EQ(s.otherLines, 1u);
  EXPECT_EQ(s.links, 4u);  // 1 and 2 under Привет, 2 and 4 under дела; the empty keyword none
  EXPECT_EQ(s.blankSentences, 1u);
  EXPECT_EQ(s.idsOutOfRange, 1u);
  EXPECT_EQ(s.malformedIds, 1u);
  EXPECT_EQ(s.linesWithoutIds, 1u);
  EXPECT_EQ(s.emptyKeywords, 1u);
  EXPECT_EQ(s.repeatedKeywordLines, 1u);
  EXPECT_EQ(s.unreachedSentences, 2u);  // the blank one and Никто
}

TEST(BaseCheck, SentenceLinksListEachLineOnceInFileOrder) {
  SentenceLinks links;
  links.Build(L({"a>2-1-2-", "b", ">2-", "c>3-x-2-", "d>7-"}), 3);
  EXPECT_EQ(std::vector<uint32_t>(links.LinesOf(1).begin(), links.LinesOf(1).end()),
            (std::vector<uint32_t>{0}));
  EXPECT_EQ(std::vector<uint32_t>(links.LinesOf(2).begin(), links.LinesOf(2).end()),
            (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(std::vector<uint32_t>(links.LinesOf(3).begin(), links.LinesOf(3).end()),
            (std::vector<uint32_t>{3}));
  EXPECT_EQ(links.Count(), 4u);
}

TEST(BaseCheck, SearchesDisregardLetterCase) {
  const Lines sentences = L({"Ёлка в лесу", "ЁЛКА", "ёлка", "Ёлочка", "Pine TREE"});
  // Results are 1-based sentence ids holding every given text regardless of case; "Ёлочка" has no
  // "ёлк" in a row, and the empty text is found in all five.
  EXPECT_EQ(SentencesHolding(sentences, {W1251("ЁЛК")}), (std::vector<size_t>{1, 2, 3}));
  EXPECT_EQ(SentencesHolding(sentences, {W1251("ёлк"), W1251("ЛЕС")}), (std::vector<size_t>{1}));
  EXPECT_EQ(SentencesHolding(sentences, {"tree"}), (std::vector<size_t>{5}));
  EXPECT_EQ(SentencesHolding(sentences, {""}).size(), 5u);
}

TEST(BaseCheck, ExportShowsEveryKeywordLineOnOneLine) {
  const Lines sentences = L({"Привет", "Да | нет", "a\\b", "раз\nдва"});
  const Lines keywords = L({"Привет>1-2-", "заметка", "Ёж>3-4-0-"});
  std::string out;
  ExportBase(sentences, keywords, out);
  // Sentences are joined with " | ", '|' becomes "\|", a backslash is doubled, a line break
  // becomes "\n", an id without a sentence shows as "[no sentence: 0]", and the line without '>'
  // is not exported; the output matches plain UTF-8 literals.
  EXPECT_EQ(out,
            "Привет > Привет | Да \\| нет\n"
            "Ёж > a\\\\b | раз\\nдва | [no sentence: 0]\n");
}

// The (keyword regardless of case, sentence text) pairs that the lines link, blank sentences
// left out.
std::set<std::pair<std::string, std::string>> Links(const Lines& sentences, const Lines& keywords) {
  std::set<std::pair<std::string, std::string>> out;
  SentenceLinks links;
  links.Build(keywords, sentences.size());
  for (size_t id = 1; id <= sentences.size(); ++id) {
    // Sentences of nothing but spaces are skipped, so links to blank sentences, which the repair
    // drops, are left out of both sides.
    if (sentences[id - 1].find_first_not_of(' ') == std::string::npos) continue;
    for (const uint32_t line : links.LinesOf(id)) {
      const std::string& k = keywords[line];
      out.emplace(Lower1251(k.substr(0, k.find('>'))), sentences[id - 1]);
    }
  }
  return out;
}

// Generated faulty bases: a repair leaves a sound base, and a sound base is never changed.
TEST(BaseCheck, RepairedBasesAreSoundOnGeneratedBases) {
  // A fixed seed makes every round repeatable.
  std::mt19937 rng(1616);
  const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  static const char* const kTexts[] = {"Привет", "", "  ", "Как дела?", "Пока", "ёлка"};
  static const char* const kWords[] = {"Привет", "привет", "дела", "ДЕЛА", "ёлка", ""};
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const size_t count = pick(12);
    Lines sentences, keywords;
    for (size_t i = 0; i < count; ++i) sentences.push_back(W1251(kTexts[pick(std::size(kTexts))]));
    const size_t lines = pick(10);
    for (size_t i = 0; i < lines; ++i) {
      if (pick(8) == 0) {
        keywords.push_back("note");
        continue;
      }
      std::string line = W1251(kWords[pick(std::size(kWords))]) + ">";
      for (size_t k = pick(5); k > 0; --k) {
        const size_t kind = pick(8);
        // "x" gives a malformed id, "0" an id out of range, and other ids run from 1 to count + 2,
        // so the last two are out of range too.
        line += kind == 0 ? "x" : kind == 1 ? "0" : std::to_string(1 + pick(count + 2));
        line += '-';
      }
      // A trailing "7" with no '-' after it is an unfinished id.
      if (pick(8) == 0) line += "7";
      keywords.push_back(line);
    }
    const bool sound = Faults(sentences, keywords).empty();
    Lines s = sentences, k = keywords;
    // Only a base with faults may be changed, and a sound one must come back byte for byte the
    // same.
    EXPECT_EQ(RepairBase(s, k).Changed(), !sound);
    if (sound) {
      EXPECT_EQ(s, sentences);
      EXPECT_EQ(k, keywords);
    }
    EXPECT_EQ(Faults(s, k), std::vector<std::string>{});
    // The repair keeps every link of a keyword to a sentence that is not blank, and adds none.
    EXPECT_EQ(Links(s, k), Links(sentences, keywords));
  }
}

}  // namespace
}  // namespace pvx::test
