// Forgetting sentences, against a literal reference that rewrites both lists naively, on
// generated bases full of repeats, odd keyword lines and ids that name no sentence.
#include "engine/forget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/conversions.h"
#include "common/file_pieces.h"
#include "engine/case_blind_table.h"
#include "engine/working_base.h"
#include "support/temp_folder.h"

namespace pvx::test {
namespace {

Lines L(std::initializer_list<const char*> utf8) {
  Lines out;
  for (const char* line : utf8) out.push_back(W1251(line));
  return out;
}

// The literal reference: the sentence an id text names is its leading number when that is a
// whole number within the list; the lists are rewritten line by line, character by character.
size_t LiteralSentence(const std::string& text, size_t count) {
  const double value = LeadingNumber(text);
  if (value >= 1 && value <= static_cast<double>(count) && std::floor(value) == value)
    return static_cast<size_t>(value);
  return 0;
}

void LiteralForget(Lines& sentences, Lines& keywords, const std::vector<size_t>& ids) {
  const size_t count = sentences.size();
  const std::set<size_t> gone(ids.begin(), ids.end());
  Lines keptSentences;
  for (size_t i = 0; i < count; ++i) {
    if (!gone.count(i + 1)) keptSentences.push_back(sentences[i]);
  }
  Lines keptLines;
  for (const std::string& line : keywords) {
    size_t mark = 0;
    while (mark < line.size() && line[mark] != '>') ++mark;
    if (mark == line.size()) {
      keptLines.push_back(line);
      continue;
    }
    std::string out = line.substr(0, mark + 1);
    std::string text;
    int kept = 0, dropped = 0;
    for (size_t i = mark + 1; i < line.size(); ++i) {
      if (line[i] != '-') {
        text += line[i];
        continue;
      }
      const size_t id = LiteralSentence(text, count);
      if (id != 0 && gone.count(id)) {
        ++dropped;
      } else {
        size_t below = 0;
        for (size_t g : gone) below += (g >= 1 && g < id) ? 1 : 0;
        out += (id != 0 && below > 0) ? std::to_string(id - below) : text;
        out += '-';
        ++kept;
      }
      text.clear();
    }
    out += text;
    if (dropped > 0 && kept == 0) continue;
    keptLines.push_back(out);
  }
  sentences = keptSentences;
  keywords = keptLines;
}

// The texts of the sentences every line's ids name, in order; "" for an id that names none.
std::vector<std::vector<std::string>> NamedTexts(const Lines& sentences, const Lines& keywords) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& line : keywords) {
    std::vector<std::string> texts;
    const size_t mark = line.find('>');
    if (mark != std::string::npos) {
      size_t start = mark + 1;
      for (size_t dash = line.find('-', start); dash != std::string::npos;
           dash = line.find('-', start)) {
        const size_t id = LiteralSentence(line.substr(start, dash - start), sentences.size());
        texts.push_back(id ? "=" + sentences[id - 1] : "");
        start = dash + 1;
      }
    }
    out.push_back(texts);
  }
  return out;
}

TEST(Forget, CasesByRule) {
  struct Case {
    const char* what;
    Lines sentences, keywords;
    std::vector<size_t> ids;
    Lines wantSentences, wantKeywords;
  };
  const std::vector<Case> cases = {
      {"later ids move down, earlier ones stay as written",
       L({"Привет", "Как дела?", "Хорошо", "Пока"}),
       L({"Привет>1-3-", "дела>002-4-2-", "пока>04-"}),
       {2},
       L({"Привет", "Хорошо", "Пока"}),
       L({"Привет>1-2-", "дела>3-", "пока>3-"})},
      {"a line left without ids goes; one that never had any stays",
       L({"А", "Б", "В"}),
       L({"один>2-", "два>2-2-", "три>", "четыре>xy", "пять>3-2"}),
       {2},
       L({"А", "В"}),
       L({"три>", "четыре>xy", "пять>2-2"})},
      {"ids that name no sentence stay as written and still name none",
       L({"А", "Б", "В"}),
       L({"кот>0-4-abc-1.5-99999999999999999999-3-", "пёс>2-x7-"}),
       {1},
       L({"Б", "В"}),
       L({"кот>0-4-abc-1.5-99999999999999999999-2-", "пёс>1-x7-"})},
      {"odd spellings are read as reply selection reads them",
       L({"А", "Б", "В", "Г"}),
       L({"кот> 4-2.0-1e0-3x-"}),
       {1},
       L({"Б", "В", "Г"}),
       L({"кот>3-1-2-"})},
      {"lines without '>' and a second '>' are not keyword ids",
       L({"А", "Б"}),
       L({"без стрелки 2-", "", "а>б>2-", "в>2-"}),
       {1},
       L({"Б"}),
       L({"без стрелки 2-", "", "а>б>2-", "в>1-"})},
      {"several at once, repeats and numbers beyond the list ignored",
       L({"1", "2", "3", "4", "5"}),
       L({"k>1-2-3-4-5-", "m>2-4-", "n>5-1-"}),
       {4, 0, 2, 9, 4},
       L({"1", "3", "5"}),
       L({"k>1-2-3-", "n>3-1-"})},
      {"nothing to forget changes nothing", L({"А"}), L({"а>1-"}), {0, 2}, L({"А"}), L({"а>1-"})},
      {"the last sentence of all", L({"Привет"}), L({"Привет>1-"}), {1}, L({}), L({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines sentences = c.sentences, keywords = c.keywords;
    ForgetSentences(sentences, keywords, c.ids);
    EXPECT_EQ(sentences, c.wantSentences);
    EXPECT_EQ(keywords, c.wantKeywords);
  }
}

TEST(Forget, CountsWhatItRemoved) {
  Lines sentences = L({"А", "Б", "В", "Г"});
  Lines keywords = L({"a>2-2-3-", "b>2-", "c>4-", "d>1-"});
  const ForgetCounts counts = ForgetSentences(sentences, keywords, {3, 2, 3, 0, 5});
  EXPECT_EQ(counts.sentences, 2u);
  EXPECT_EQ(counts.ids, 4u);
  EXPECT_EQ(counts.keywordLines, 2u);
  EXPECT_EQ(counts.rewritten, 1u);  // c; d is untouched
  EXPECT_EQ(keywords, L({"c>2-", "d>1-"}));
}

// Chooses the sentences to forget by their ids.
std::function<bool(std::string_view, size_t)> Among(std::vector<size_t> ids) {
  return [ids](std::string_view, size_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
}

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  Lines Sentences(size_t count) {
    static const char* const kTexts[] = {"Привет", "привет", "Как дела?", "",     "  ",   "Хорошо",
                                         "Да ну",  "1-2-3",  "x>y",       "Ёлка", "ёлка", "Пока!"};
    Lines out;
    for (size_t i = 0; i < count; ++i) {
      std::string text = W1251(kTexts[Pick(std::size(kTexts))]);
      if (Pick(3) == 0) text += " " + std::to_string(i);  // mostly repeats, some unique
      out.push_back(text);
    }
    return out;
  }

  std::string IdText(size_t count) {
    switch (Pick(14)) {
      case 0:
        return "0";
      case 1:
        return std::to_string(count + 1 + Pick(5));
      case 2:
        return "abc";
      case 3:
        return "";
      case 4:
        return " " + std::to_string(1 + Pick(count));
      case 5:
        return "0" + std::to_string(1 + Pick(count));
      case 6:
        return std::to_string(1 + Pick(count)) + "x";
      case 7:
        return "1.5";
      case 8:
        return std::to_string(1 + Pick(count)) + ".0";
      case 9:
        return "123456789012345678901234";
      default:
        return std::to_string(1 + Pick(count));
    }
  }

  Lines Keywords(size_t count) {
    static const char* const kWords[] = {"Привет", "привет", "ПРИВЕТ", "дела", "хорошо",
                                         "ёлка",   "Ёлка",   "кот",    ""};
    Lines out;
    const size_t lines = 1 + Pick(12);
    for (size_t i = 0; i < lines; ++i) {
      if (Pick(10) == 0) {
        out.push_back(Pick(2) ? W1251("без стрелки 3-") : "");
        continue;
      }
      std::string line = W1251(kWords[Pick(std::size(kWords))]);
      line += Pick(12) == 0 ? "<>x>" : ">";
      const size_t ids = Pick(6);
      std::string last;
      for (size_t k = 0; k < ids; ++k) {
        if (k == 0 || Pick(8) != 0) last = IdText(count);  // otherwise the same id again
        line += last + "-";
      }
      if (Pick(6) == 0) line += IdText(count);  // text after the last "-"
      out.push_back(line);
    }
    return out;
  }

  // The bytes of a file that reads as `lines`: mostly CR LF after each, sometimes a lone CR
  // (before a line that does not start with LF) and sometimes nothing after the last.
  std::string FileOf(const Lines& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
      out += lines[i];
      const bool last = i + 1 == lines.size();
      if (last && !lines[i].empty() && Pick(4) == 0) break;
      const bool loneCrFits = last || lines[i + 1].empty() || lines[i + 1][0] != '\n';
      out += loneCrFits && Pick(4) == 0 ? "\r" : "\r\n";
    }
    return out;
  }

  std::vector<size_t> Ids(size_t count) {
    std::vector<size_t> ids;
    const size_t n = Pick(5);
    for (size_t k = 0; k < n; ++k) ids.push_back(Pick(count + 3));  // 0 and beyond included
    return ids;
  }

 private:
  std::mt19937 rng_;
};

TEST(Forget, MatchesTheLiteralReferenceOnGeneratedBases) {
  Generator gen(16);
  for (int round = 0; round < 3000; ++round) {
    const size_t count = 1 + gen.Pick(25);
    const Lines sentences = gen.Sentences(count);
    const Lines keywords = gen.Keywords(count);
    const std::vector<size_t> ids = gen.Ids(count);
    SCOPED_TRACE("round " + std::to_string(round));

    Lines s = sentences, k = keywords;
    ForgetSentences(s, k, ids);
    Lines refS = sentences, refK = keywords;
    LiteralForget(refS, refK, ids);
    ASSERT_EQ(s, refS);
    ASSERT_EQ(k, refK);

    // The same on the files' bytes, some of whose lines end in a lone CR or in nothing.
    const std::string sentBytes = gen.FileOf(sentences), wordBytes = gen.FileOf(keywords);
    ASSERT_EQ(SplitLines(sentBytes), sentences);
    ASSERT_EQ(SplitLines(wordBytes), keywords);
    FilePieces sentOut, wordOut;
    ForgetSentences(sentBytes, wordBytes, Among(ids), sentOut, wordOut);
    ASSERT_EQ(sentOut.Joined(), JoinLines(refS));
    ASSERT_EQ(wordOut.Joined(), JoinLines(refK));

    // Every id left names the text it named before: the lines that stay, minus the forgotten
    // ids, name the same texts in the same order.
    const std::set<size_t> gone(ids.begin(), ids.end());
    std::vector<std::vector<std::string>> before;
    const auto namedBefore = NamedTexts(sentences, keywords);
    for (size_t i = 0; i < keywords.size(); ++i) {
      std::vector<std::string> texts;
      bool lost = false;
      const size_t mark = keywords[i].find('>');
      size_t start = mark == std::string::npos ? 0 : mark + 1, n = 0;
      for (size_t dash = keywords[i].find('-', start);
           mark != std::string::npos && dash != std::string::npos;
           dash = keywords[i].find('-', start), ++n) {
        const size_t id = LiteralSentence(keywords[i].substr(start, dash - start), count);
        if (id && gone.count(id)) {
          lost = true;
        } else {
          texts.push_back(namedBefore[i][n]);
        }
        start = dash + 1;
      }
      if (!(lost && texts.empty())) before.push_back(texts);
    }
    ASSERT_EQ(NamedTexts(s, k), before);
  }
}

TEST(Forget, SeveralAtOnceEqualOneAfterAnother) {
  Generator gen(61);
  for (int round = 0; round < 1000; ++round) {
    const size_t count = 1 + gen.Pick(25);
    const Lines sentences = gen.Sentences(count);
    const Lines keywords = gen.Keywords(count);
    std::vector<size_t> ids = gen.Ids(count);
    SCOPED_TRACE("round " + std::to_string(round));

    Lines s = sentences, k = keywords;
    ForgetSentences(s, k, ids);

    // One by one, from the highest id down, so that the lower ones keep their numbers.
    std::set<size_t> each(ids.begin(), ids.end());
    Lines s1 = sentences, k1 = keywords;
    for (auto it = each.rbegin(); it != each.rend(); ++it) ForgetSentences(s1, k1, {*it});
    ASSERT_EQ(s, s1);
    ASSERT_EQ(k, k1);
  }
}

// The working copy in memory forgets as the lists do, and keeps its lookups in step.
TEST(Forget, TheWorkingCopyForgetsAsTheListsDo) {
  Generator gen(1616);
  for (int round = 0; round < 1500; ++round) {
    const size_t count = 1 + gen.Pick(25);
    const Lines sentences = gen.Sentences(count);
    const Lines keywords = gen.Keywords(count);
    const std::vector<size_t> ids = gen.Ids(count);
    SCOPED_TRACE("round " + std::to_string(round));
    const bool indexed = round % 2 == 0;

    WorkingBase base;
    base.Assign(sentences, keywords);
    if (indexed) base.BuildIndexes();
    const ForgetCounts counts = base.ForgetSentences(ids);
    Lines s = sentences, k = keywords;
    const ForgetCounts want = ForgetSentences(s, k, ids);
    ASSERT_EQ(base.SentenceText(), JoinLines(s));
    ASSERT_EQ(base.Keywords(), k);
    ASSERT_EQ(counts.sentences, want.sentences);
    ASSERT_EQ(counts.ids, want.ids);
    ASSERT_TRUE(base.Changed() || std::set<size_t>(ids.begin(), ids.end()).empty());
    // The lookups see the lines as they are now.
    for (size_t i = 0; i < s.size(); ++i) {
      ASSERT_EQ(CaseBlindTable::Equal(base.Sentence(base.LastEqualSentence(s[i]) - 1), s[i]), true);
    }
    for (size_t i = 0; i < k.size(); ++i) {
      const size_t mark = k[i].find('>');
      if (mark == std::string::npos) continue;
      ASSERT_LE(base.NextKeywordLine(k[i].substr(0, mark), 0), i);
    }
  }
}

TEST(Forget, TheWorkingCopyTakesBackSentencesAndLinks) {
  WorkingBase base;
  base.Assign(L({"Привет", "Как дела?", "Хорошо"}),
              L({"Привет>1-3-", "дела>2-x-", "хорошо>3-", "заметка"}));
  base.BuildIndexes();

  base.SetSentence(2, W1251("Как твои дела?"));
  base.SetSentence(1, "");
  EXPECT_EQ(base.SentenceText(), W1251("\r\nКак твои дела?\r\nХорошо\r\n"));
  EXPECT_EQ(base.LastEqualSentence(W1251("как твои дела?")), 2u);
  EXPECT_EQ(base.LastEqualSentence(W1251("Привет")), 0u);
  EXPECT_TRUE(base.Changed());

  EXPECT_FALSE(base.UnlinkSentence(0, 1));  // Привет>3- keeps an id
  EXPECT_FALSE(base.UnlinkSentence(1, 2));  // "x" is no id of a sentence, yet it stays
  EXPECT_TRUE(base.UnlinkSentence(2, 3));   // хорошо> is left without ids
  EXPECT_FALSE(base.UnlinkSentence(2, 1));  // a line without ">" is left alone
  EXPECT_EQ(base.Keywords(), L({"Привет>3-", "дела>x-", "заметка"}));
  EXPECT_EQ(base.NextKeywordLine(W1251("хорошо"), 0), WorkingBase::npos);
  EXPECT_EQ(base.NextKeywordLine("", 0), WorkingBase::npos);
}

// On a large base the lines that stay are written as they stand, in few long pieces, and the
// bytes are those the lists in memory would be written as.
TEST(Forget, LargeFilesAreWrittenMostlyAsTheyStand) {
  Generator gen(1600);
  Lines sentences, keywords;
  for (size_t i = 0; i < 60000; ++i) sentences.push_back("sentence " + std::to_string(i));
  for (size_t i = 0; i < 20000; ++i) {
    keywords.push_back("word" + std::to_string(i) + ">" + std::to_string(1 + gen.Pick(60000)) +
                       "-" + std::to_string(1 + gen.Pick(60000)) + "-");
  }
  const std::string sentBytes = JoinLines(sentences), wordBytes = JoinLines(keywords);
  for (const std::vector<size_t>& ids :
       {std::vector<size_t>{59990}, std::vector<size_t>{7, 30000}, std::vector<size_t>{}}) {
    FilePieces sentOut, wordOut;
    ForgetSentences(sentBytes, wordBytes, Among(ids), sentOut, wordOut);
    Lines s = sentences, k = keywords;
    ForgetSentences(s, k, ids);
    EXPECT_EQ(sentOut.Joined(), JoinLines(s));
    EXPECT_EQ(wordOut.Joined(), JoinLines(k));
    // Only a few short runs near the changes are copied.
    size_t copied = 0;
    for (const std::string_view v : wordOut.Views()) {
      if (v.data() < wordBytes.data() || v.data() >= wordBytes.data() + wordBytes.size())
        copied += v.size();
    }
    if (ids.size() == 1) {
      EXPECT_LT(copied, 200000u);
    }
    EXPECT_LE(sentOut.Views().size(), 2 * ids.size() + 1);
  }
}

}  // namespace
}  // namespace pvx::test
