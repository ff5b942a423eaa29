// Merging two bases: against a literal merge written the plain way on generated bases (after
// their repair, as every merge repairs first), every link of both kept by its text, the
// receiving base's lines first, and the line ends of a receiving base's files.
#include "engine/base_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "common/cp1251.h"
#include "common/line_list.h"
#include "common/text_file.h"
#include "engine/base_check.h"
#include "support/temp_folder.h"

namespace pvx {
namespace {

using test::W1251;

std::string Keyword(const std::string& line) { return line.substr(0, line.find('>')); }

// The ids of a sound keyword line, as numbers.
std::vector<size_t> Ids(const std::string& line) {
  std::vector<size_t> ids;
  size_t start = line.find('>') + 1;
  for (size_t dash; (dash = line.find('-', start)) != std::string::npos; start = dash + 1) {
    ids.push_back(std::stoul(line.substr(start, dash - start)));
  }
  return ids;
}

// The plain merge: every step a search through the lines.
std::pair<Lines, Lines> LiteralMerge(const Lines& intoS, const Lines& intoW, const Lines& fromS,
                                     const Lines& fromW) {
  Lines s = intoS, w = intoW;
  std::vector<size_t> newId;
  for (const std::string& sentence : fromS) {
    size_t found = 0;
    for (size_t i = s.size(); i > 0 && found == 0; --i) {
      if (s[i - 1] == sentence) found = i;
    }
    if (found == 0) {
      s.push_back(sentence);
      found = s.size();
    }
    newId.push_back(found);
  }
  for (const std::string& line : fromW) {
    if (line.find('>') == std::string::npos) {
      if (std::find(w.begin(), w.end(), line) == w.end()) w.push_back(line);
      continue;
    }
    size_t target = w.size();
    for (size_t i = 0; i < intoW.size() && target == w.size(); ++i) {
      if (w[i].find('>') != std::string::npos && EqualNoCase1251(Keyword(w[i]), Keyword(line))) {
        target = i;
      }
    }
    std::string made = Keyword(line) + ">";
    std::vector<size_t> have = target < w.size() ? Ids(w[target]) : std::vector<size_t>();
    std::string& into = target < w.size() ? w[target] : made;
    for (const size_t id : Ids(line)) {
      const size_t merged = newId[id - 1];
      if (std::find(have.begin(), have.end(), merged) != have.end()) continue;
      have.push_back(merged);
      into += std::to_string(merged) + "-";
    }
    if (target == w.size() && !have.empty()) w.push_back(made);
  }
  return {s, w};
}

// Every link of a base as (keyword lower-cased, sentence text).
std::set<std::pair<std::string, std::string>> Links(const Lines& s, const Lines& w) {
  std::set<std::pair<std::string, std::string>> links;
  for (const std::string& line : w) {
    if (line.find('>') == std::string::npos) continue;
    for (const size_t id : Ids(line)) links.emplace(Lower1251(Keyword(line)), s[id - 1]);
  }
  return links;
}

size_t IdCount(const Lines& w) {
  size_t ids = 0;
  for (const std::string& line : w) {
    if (line.find('>') != std::string::npos) ids += Ids(line).size();
  }
  return ids;
}

// A generated base with the faults a shared base may have: repeated sentences, sentences and
// keywords that differ only in letter case, lines without ">", ids out of range, blanks.
std::pair<Lines, Lines> Generated(std::mt19937& random, size_t sentences, size_t lines) {
  const std::vector<std::string> texts = {"Привет", "привет", "Как дела?", "КАК ДЕЛА?", "Пока",
                                          "Да",     "Нет",    "",          "Ну и ну", "Кот"};
  const std::vector<std::string> words = {"Привет", "ПРИВЕТ", "дела",  "Дела", "пока",
                                          "кот",    "КОТ",    "ёжик", "Ёжик", "собака"};
  Lines s, w;
  for (size_t i = 0; i < sentences; ++i) s.push_back(W1251(texts[random() % texts.size()]));
  for (size_t i = 0; i < lines; ++i) {
    if (random() % 8 == 0) {
      w.push_back(W1251("заметка ") + std::to_string(random() % 3));
      continue;
    }
    std::string line = W1251(words[random() % words.size()]) + ">";
    for (size_t n = 1 + random() % 4; n > 0; --n) {
      line += std::to_string(1 + random() % (sentences + 2)) + "-";  // some out of range
    }
    w.push_back(line);
  }
  RepairBase(s, w);
  return {s, w};
}

size_t FaultCount(const std::string& s, const std::string& w) {
  size_t faults = 0;
  FindFaults(ViewLines(s), ViewLines(w), [&](const Fault&) { ++faults; });
  return faults;
}

TEST(BaseMerge, EqualsTheLiteralMergeAndKeepsEveryLink) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const auto [intoS, intoW] = Generated(random, 1 + random() % 12, random() % 10);
    const auto [fromS, fromW] = Generated(random, 1 + random() % 12, random() % 10);
    const std::string intoSent = JoinLines(intoS), intoWord = JoinLines(intoW);
    FilePieces sent, word;
    const MergeCounts counts = MergeBases({intoSent, intoWord},
                                          {JoinLines(fromS), JoinLines(fromW)}, sent, word);
    const auto [wantS, wantW] = LiteralMerge(intoS, intoW, fromS, fromW);
    ASSERT_EQ(sent.Joined(), JoinLines(wantS)) << "round " << round;
    ASSERT_EQ(word.Joined(), JoinLines(wantW)) << "round " << round;
    EXPECT_EQ(counts.sentences, wantS.size() - intoS.size());

    auto want = Links(intoS, intoW);
    const auto fromLinks = Links(fromS, fromW);
    want.insert(fromLinks.begin(), fromLinks.end());
    EXPECT_EQ(Links(wantS, wantW), want) << "round " << round;
    EXPECT_EQ(counts.links, IdCount(wantW) - IdCount(intoW));
    EXPECT_EQ(FaultCount(sent.Joined(), word.Joined()), 0u) << "round " << round;
  }
}

TEST(BaseMerge, TheReceivingLinesComeFirstAndItsCaseStays) {
  const std::string intoS = W1251("Привет\r\nДела\r\n"), intoW = W1251("ДЕЛА>2-\r\nпривет>1-\r\n");
  const std::string fromS = W1251("Дела\r\nПривет\r\nпривет\r\n");
  const std::string fromW = W1251("кот>3-\r\nПРИВЕТ>3-2-\r\nдела>1-\r\n");
  FilePieces sent, word;
  const MergeCounts c = MergeBases({intoS, intoW}, {fromS, fromW}, sent, word);
  EXPECT_EQ(sent.Joined(), intoS + W1251("привет\r\n"));
  EXPECT_EQ(word.Joined(), W1251("ДЕЛА>2-\r\nпривет>1-3-\r\nкот>3-\r\n"));
  EXPECT_EQ(c.sentences, 1u);
  EXPECT_EQ(c.links, 2u);
  EXPECT_EQ(c.keywordLines, 1u);
}

TEST(BaseMerge, ABaseMergedWithItselfIsUnchanged) {
  const std::string s = W1251("Привет\r\nПривет\r\nДа\r\n");
  const std::string w = W1251("привет>2-1-\r\nзаметка\r\nда>3-\r\n");
  FilePieces sent, word;
  const MergeCounts c = MergeBases({s, w}, {s, w}, sent, word);
  EXPECT_EQ(sent.Joined(), s);
  EXPECT_EQ(word.Joined(), w);
  EXPECT_EQ(c.sentences + c.links + c.keywordLines + c.otherLines, 0u);
}

// The receiving files may end without CR LF or with a lone CR, and a rewritten line may be the
// last: what is added always starts a line of its own.
TEST(BaseMerge, LineEndsOfTheReceivingFiles) {
  const std::string fromS = "b\r\n", fromW = "word>1-\r\nkeyw>1-\r\n";
  const struct {
    std::string sent, word, wantSent, wantWord;
  } cases[] = {
      {"a", "word>1-", "a\r\nb\r\n", "word>1-2-\r\nkeyw>2-\r\n"},
      {"a\r", "note\rword>1-\r", "a\rb\r\n", "note\rword>1-2-\r\nkeyw>2-\r\n"},
      {"a\r\n", "word>1-\r\nnote", "a\r\nb\r\n", "word>1-2-\r\nnote\r\nkeyw>2-\r\n"},
      {"a\n", "x>1-\n", "a\n\r\nb\r\n", "x>1-\n\r\nword>2-\r\nkeyw>2-\r\n"},
  };
  for (const auto& c : cases) {
    FilePieces sent, word;
    MergeBases({c.sent, c.word}, {fromS, fromW}, sent, word);
    EXPECT_EQ(sent.Joined(), c.wantSent) << c.sent;
    EXPECT_EQ(word.Joined(), c.wantWord) << c.word;
  }
}

}  // namespace
}  // namespace pvx
