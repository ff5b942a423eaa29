// The shape every source is read into: replies tidied into lines, pictographs dropped, and
// dialogues learned as chained pairs, directly or through the dialogue file that --extract
// writes.
#include "import/sources/dialogues.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "import/dialogue_file.h"
#include "import/sources/chained_pairs.h"
#include "import/sources/dialogue_lists.h"
#include "import/sources/source_text.h"

namespace pvx {
namespace {

using test::DialogueList;
using test::ListOf;
using test::W1251;
using PairList = std::vector<std::pair<std::string, std::string>>;

// Keeps, in order, every pair handed to it and the running count passed to each CycleDone, so two
// routes to the same pairs can be compared element by element.
class RecordingSink : public PairSink {
 public:
  PairList pairs;
  std::vector<size_t> cycles;
  void Pair(std::string_view q, std::string_view a) override { pairs.emplace_back(q, a); }
  void CycleDone(size_t read) override { cycles.push_back(read); }
};

// Each case feeds one raw Windows-1251 reply to a fresh Dialogues. An empty expected string means
// Add must drop the reply and open no dialogue. Otherwise the list must hold one dialogue with one
// tidied UTF-8 reply. Exactly five hyphens counts as a separator and is dropped, but six hyphens
// is kept as text. A lone "0" with spaces around it is dropped, as in a dialogue file.
TEST(Dialogues, RepliesAreTidiedIntoOneLine) {
  struct Case {
    const char* name;
    std::string reply;     // Windows-1251
    const char* expected;  // UTF-8; empty when the reply is skipped
  } cases[] = {
      {"line breaks of every kind", W1251("Первая\r\nвторая\nтретья\rчетвёртая"),
       "Первая вторая третья четвёртая"},
      {"runs of spaces and tabs", W1251("  Много \t  пробелов   тут "), "Много пробелов тут"},
      {"no-break spaces are spaces", W1251("Сто\u00A0рублей\u00A0"), "Сто рублей"},
      {"soft hyphens go", W1251("пере\u00ADнос"), "перенос"},
      {"the undefined code becomes ?", W1251("a") + "\x98" + "b", "a?b"},
      {"dashes stay for the dash rule", W1251("— Да"), "— Да"},
      {"empty", "", ""},
      {"only spaces and line breaks", " \r\n\t ", ""},
      {"a zero is ignored as in a dialogue file", " 0 ", ""},
      {"a separator is not a reply", "-----", ""},
      {"a longer row of hyphens is", "------", "------"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialogues d;
    d.Add(c.reply);
    // Only the first character is checked, because expected is a C string and "" is the skip
    // marker.
    if (*c.expected == '\0') {
      EXPECT_EQ(d.ReplyCount(), 0u);
      EXPECT_EQ(d.DialogueCount(), 0u);
    } else {
      EXPECT_EQ(ListOf(d), DialogueList({{c.expected}}));
    }
  }
}

// Traces the bookkeeping. An EndDialogue with nothing open, or given twice, makes no empty
// dialogue. An empty Add neither counts nor splits. BackTo drops everything added after the mark.
// Six replies are added in all, but c1 is rolled back, so five remain. The pairs are 2 from
// {a1,a2,a3} plus 1 from {b1,b3}, which is 3.
TEST(Dialogues, CountsAndGoingBack) {
  Dialogues d;
  size_t shown = 0;
  d.onReply = [&](size_t n) { shown = n; };
  d.EndDialogue();  // nothing to end
  d.Add("a1");
  d.Add("a2");
  d.Add("");  // skipped, and it does not end the dialogue
  d.Add("a3");
  d.EndDialogue();
  d.EndDialogue();
  d.Add("b1");
  // The mark is taken after b1, so b1 survives the rollback while b2, the end of that dialogue and
  // c1 do not.
  const Dialogues::Mark mark = d.Here();
  d.Add("b2");
  d.EndDialogue();
  d.Add("c1");
  // After going back, dialogue b is open again, so b3 joins b1 instead of starting a third
  // dialogue.
  d.BackTo(mark);
  d.Add("b3");
  EXPECT_EQ(ListOf(d), DialogueList({{"a1", "a2", "a3"}, {"b1", "b3"}}));
  EXPECT_EQ(d.ReplyCount(), 5u);
  EXPECT_EQ(d.DialogueCount(), 2u);
  EXPECT_EQ(d.PairCount(), 3u);
  // The callback last saw 5, not the 6 reached before BackTo, so onReply reports the count as it
  // stands after the rollback.
  EXPECT_EQ(shown, 5u);
}

TEST(SourceText, PictographsAreDroppedOtherCharactersBecomeQuestionMarks) {
  struct Case {
    const char* name;
    const char* utf8;
    const char* expected;  // UTF-8 of the Windows-1251 result
  } cases[] = {
      {"face", "Привет 😀", "Привет "},
      {"thumb with a skin tone", "Ок👍🏻!", "Ок!"},
      {"family joined by zero-width joiners", "Мы 👨‍👩‍👧 дома", "Мы  дома"},
      {"flag of two regional letters", "Из 🇫🇷 Франции", "Из  Франции"},
      {"heart with a variation selector", "Люблю ❤️ тебя", "Люблю  тебя"},
      {"sun, star, music note, check mark", "☀⭐♪✅", ""},
      {"keycap keeps its digit", "1️⃣ пункт", "1 пункт"},
      {"letters of other scripts", "中文 ελληνικά", "?? ????????"},
      {"what the code page holds stays", "«Ёлка» — №5 € ™", "«Ёлка» — №5 € ™"},
      {"a broken byte", "a\xFFz", "a?z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cp1251ToUtf8(ReplyTextOf(c.utf8)), c.expected);
  }
  // A UTF-8 text file loses its pictographs before it is decoded; a Windows-1251 file, whose
  // bytes are not UTF-8, is left as it is.
  EXPECT_EQ(DecodeSourceText("Да 😀\r\n").text, W1251("Да \r\n"));
  EXPECT_EQ(DecodeSourceText(W1251("рџ")).text, W1251("рџ"));
}

// CR LF, a lone LF and a lone CR each end a line. Two LFs in a row give an empty line. A final
// line end adds no empty last line, and empty text gives no lines at all.
TEST(SourceText, LinesEndAtAnyLineEnd) {
  EXPECT_EQ(AnyLines("a\r\nb\nc\rd\n\ne"),
            (std::vector<std::string_view>{"a", "b", "c", "d", "", "e"}));
  EXPECT_EQ(AnyLines("a\r\n"), (std::vector<std::string_view>{"a"}));
  EXPECT_TRUE(AnyLines("").empty());
}

// Builds three dialogues. In the first, the "0" is dropped, leaving three replies. The second has
// one reply and so yields no pair. The third is left open on purpose. Its last reply, after
// ReplyTextOf and tidying, reads "? и": the CJK letter becomes '?', the pictograph goes and the
// trailing space is trimmed.
Dialogues Sample() {
  Dialogues d;
  for (const char* reply : {"— Привет", "- Как дела?", "Хорошо", "0"}) d.Add(W1251(reply));
  d.EndDialogue();
  d.Add(W1251("Одна реплика без ответа"));
  d.EndDialogue();
  d.Add(W1251("Ты где?"));
  d.Add(W1251(" –\u00A0Дома, а ты?"));
  d.Add(ReplyTextOf("中 и 😀"));
  return d;
}

// The expected pairs show the dash rule: the opening dash goes, the space after it stays, so "—
// Привет" is paired as " Привет". The middle reply of each dialogue appears twice, first as an
// answer, then as a question. The open third dialogue is paired without an EndDialogue.
TEST(ChainedPairs, EachReplyAnswersTheOneBeforeItAfterTheDashRule) {
  const Dialogues d = Sample();
  RecordingSink sink;
  // The return value is the number of replies read, 3 + 1 + 3 = 7, not the 4 pairs.
  EXPECT_EQ(PairDialogues(d, sink), 7u);
  const PairList expected = {
      {W1251(" Привет"), W1251(" Как дела?")},
      {W1251(" Как дела?"), W1251("Хорошо")},
      {W1251("Ты где?"), W1251(" Дома, а ты?")},
      {W1251(" Дома, а ты?"), W1251("? и")},
  };
  EXPECT_EQ(sink.pairs, expected);
  // There is one CycleDone per reply read, including the lone reply that gives no pair, each
  // carrying the running total.
  EXPECT_EQ(sink.cycles, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(d.PairCount(), expected.size());
}

// Each pair is written as question line, answer line, then "-----", all ending in CR LF. The
// written lines keep their dashes and take the no-break space as an ordinary space. Reading that
// text back through DialogueText and PairDialogue must give exactly the pairs that direct pairing
// gives. An empty Dialogues writes nothing, not even a separator.
TEST(ChainedPairs, ExtractedDialogueFileLearnsTheSamePairs) {
  const Dialogues d = Sample();
  std::ostringstream out;
  WriteChainedPairs(d, out);
  EXPECT_EQ(out.str(),
            "— Привет\r\n- Как дела?\r\n-----\r\n- Как дела?\r\nХорошо\r\n-----\r\n"
            "Ты где?\r\n– Дома, а ты?\r\n-----\r\n– Дома, а ты?\r\n? и\r\n-----\r\n");
  DialogueText file;
  file.Assign(out.str());
  RecordingSink fromFile, direct;
  PairDialogue(file.text, fromFile);
  PairDialogues(d, direct);
  EXPECT_EQ(fromFile.pairs, direct.pairs);

  std::ostringstream none;
  WriteChainedPairs(Dialogues(), none);
  EXPECT_EQ(none.str(), "");
}

}  // namespace
}  // namespace pvx
