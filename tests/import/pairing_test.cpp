// Reading dialogue files and pairing their lines into question and answer.
#include "import/pairing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/text_file.h"
#include "import/dialogue_file.h"
#include "support/temp_folder.h"

namespace pvx {
namespace {

using test::W1251;
using PairList = std::vector<std::pair<std::string, std::string>>;

class RecordingSink : public PairSink {
 public:
  PairList pairs;
  std::vector<size_t> cycles;
  void Pair(std::string_view q, std::string_view a) override { pairs.emplace_back(q, a); }
  void CycleDone(size_t linesRead) override { cycles.push_back(linesRead); }
};

struct PairingCase {
  const char* name;
  const char* file;  // UTF-8, converted to Windows-1251 before pairing
  PairList expected;
};

TEST(Pairing, TableOfDialogueFiles) {
  const std::vector<PairingCase> cases = {
      {"answers are not reused as questions",
       "Вопрос1\r\nОтвет1\r\nВопрос2\r\nОтвет2\r\n",
       {{"Вопрос1", "Ответ1"}, {"Вопрос2", "Ответ2"}}},
      {"separator drops an unpaired question and restarts",
       "Вопрос1\r\n-----\r\nОтвет1\r\nДальше\r\n",
       {{"Ответ1", "Дальше"}}},
      {"separator in place of the question starts a new dialogue",
       "В1\r\nО1\r\n-----\r\n-----\r\nВ2\r\nО2\r\n",
       {{"В1", "О1"}, {"В2", "О2"}}},
      {"ignored lines between and inside pairs",
       "\r\n   \r\nВ1\r\n0\r\n  0  \r\n\r\nО1\r\n \r\nВ2\r\n0\r\nО2",
       {{"В1", "О1"}, {"В2", "О2"}}},
      {"near-separators and tabs are utterances",
       "----- \r\n -----x\r\n------\r\n\t\r\n00\r\n0 0\r\n",
       {{"----- ", "----x"}, {"------", "\t"}, {"00", "0 0"}}},
      {"dash rule",
       "- Привет\r\n -Как дела \r\n-Слитно\r\n- \r\n--Два\r\n-  \r\n  -Далеко\r\n-\r\n",
       {{" Привет", "Как дела"}, {"-Слитно", "- "}, {"--Два", ""}, {"  -Далеко", "-"}}},
      {"question at the end of the file is dropped", "В1\r\nО1\r\nВ2\r\n", {{"В1", "О1"}}},
      {"ignored lines are never an answer", "В1\r\nО1\r\nВ2\r\n\r\n 0 \r\n  \r\n", {{"В1", "О1"}}},
      {"only ignored lines after the last pair", "В1\r\nО1\r\n\r\n0\r\n", {{"В1", "О1"}}},
      {"empty file", "", {}},
      {"only a question", "Одна строка", {}},
      {"lone CR ends a line, lone LF belongs to it",
       "В1\rО\n1\r\nВ2\r\r\nО2",
       {{"В1", "О\n1"}, {"В2", "О2"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogueText dialogue;
    dialogue.Assign(W1251(c.file));
    const auto& lines = dialogue.lines;
    // The dialogue's lines follow the base files' line rules.
    EXPECT_EQ(Lines(lines.begin(), lines.end()), SplitLines(W1251(c.file)));
    DialogueText unsplit;  // only counted
    unsplit.AssignUnsplit(W1251(c.file));
    EXPECT_EQ(unsplit.lineCount, lines.size());
    // The pairing takes the lines from the text one by one.
    RecordingSink sink;
    EXPECT_EQ(PairDialogue(dialogue.text, sink), lines.size());
    PairList expected;
    for (const auto& [q, a] : c.expected) expected.emplace_back(W1251(q), W1251(a));
    EXPECT_EQ(sink.pairs, expected);
    if (!lines.empty()) {
      ASSERT_FALSE(sink.cycles.empty());
      EXPECT_EQ(sink.cycles.back(), lines.size());
    }
  }
}

TEST(Pairing, CycleEndsCountEveryLineRead) {
  // Cycles: pair (2 lines), ignored + separator (2), dropped question + separator (2),
  // pair with an ignored line inside (3), then a question with only ignored lines after it.
  RecordingSink sink;
  PairDialogue("Q1\r\nA1\r\n\r\n-----\r\nQ2\r\n-----\r\nQ3\r\n0\r\nA3\r\nQ4\r\n \r\n", sink);
  EXPECT_EQ(sink.cycles, (std::vector<size_t>{2, 4, 6, 9, 11}));
  EXPECT_EQ(sink.pairs, (PairList{{"Q1", "A1"}, {"Q3", "A3"}}));
}

TEST(DialogueFile, EncodingIsRecognised) {
  const std::string privet1251 = W1251("Привет");
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"UTF-8 with byte order mark", "\xEF\xBB\xBFПривет", privet1251},
      {"byte order mark before plain ASCII", "\xEF\xBB\xBFhello", "hello"},
      {"UTF-8 without mark", "Привет", privet1251},
      {"Windows-1251 stays as it is", privet1251, privet1251},
      {"plain ASCII", "hello\r\n", "hello\r\n"},
      {"unmappable characters become ?", "Да 中 😀", W1251("Да") + " ? ?"},
      {"marked file with a broken sequence", "\xEF\xBB\xBF\xD0", "\xD0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeDialogue(c.bytes).text, c.expected);
  }
}

TEST(DialogueFile, ReadsAndSplitsAfterDecoding) {
  test::TempFolder dir;
  dir.Write("d.txt", "\xEF\xBB\xBFВопрос\r\nОтвет\rЕщё\n");
  DialogueText dialogue;
  ASSERT_EQ(ReadDialogue(dir / "d.txt", dialogue), FsError::None);
  EXPECT_EQ(std::vector<std::string_view>(dialogue.lines.begin(), dialogue.lines.end()),
            (std::vector<std::string_view>{W1251("Вопрос"), W1251("Ответ"), W1251("Ещё\n")}));
  EXPECT_EQ(dialogue.decision.encoding, TextEncoding::Utf8);
  EXPECT_FALSE(dialogue.decision.Notable());
  EXPECT_EQ(ReadDialogue(dir / "missing.txt", dialogue), FsError::FileNotFound);
  EXPECT_TRUE(dialogue.lines.empty());
}

// What was decided about a file's encoding stays with its text, for the import to report.
TEST(DialogueFile, KeepsWhatWasDecidedAboutTheEncoding) {
  test::TempFolder dir;
  dir.Write("marked.txt", "\xEF\xBB\xBF" + W1251("Вопрос\r\nОтвет\r\n"));
  dir.Write("stray.txt",
            "Вопрос\r\nОтв\xFF"
            "ет\r\n");
  DialogueText dialogue;
  ASSERT_EQ(ReadDialogue(dir / "marked.txt", dialogue), FsError::None);
  EXPECT_EQ(dialogue.text, W1251("Вопрос\r\nОтвет\r\n"));
  EXPECT_EQ(dialogue.decision.encoding, TextEncoding::Windows1251);
  EXPECT_TRUE(dialogue.decision.guessed);
  ASSERT_EQ(ReadDialogue(dir / "stray.txt", dialogue, false), FsError::None);
  EXPECT_EQ(dialogue.text, W1251("Вопрос\r\nОтв?ет\r\n"));
  EXPECT_EQ(dialogue.lineCount, 2u);
  EXPECT_EQ(dialogue.decision.encoding, TextEncoding::Utf8);
  EXPECT_EQ(dialogue.decision.loss.badBytes, 1u);
}

// A dialogue from a pipe is read up to the limit and refused past it, leaving nothing behind.
TEST(DialogueFile, InputPastTheLimitIsRefused) {
  DialogueText dialogue;
  EXPECT_EQ(ReadDialogue("/dev/zero", dialogue, true, size_t{1} << 16), FsError::TooLarge);
  EXPECT_TRUE(dialogue.text.empty());
  EXPECT_TRUE(dialogue.lines.empty());
  EXPECT_EQ(dialogue.lineCount, 0u);
}

// Taking the lines one by one gives the lines the line rules give, for lines of every length
// around the sixteen characters searched at a time, ended by CR LF, a lone CR or nothing.
TEST(DialogueFile, LinesTakenOneByOneAreTheSplitLines) {
  for (const std::string end : {"\r\n", "\r", ""}) {
    std::string text;
    for (size_t length = 0; length <= 40; ++length) {
      text += std::string(length, length % 2 ? 'x' : '\n');  // a lone LF belongs to the line
      text += "\r\n";
      text += std::string(length, 'y') + "\r";
    }
    text += "last" + end;
    const Lines expected = SplitLines(text);
    Lines taken;
    for (size_t at = 0; at < text.size();) taken.emplace_back(NextLine(text, at));
    EXPECT_EQ(taken, expected) << "ended by " << end.size() << " characters";
  }
}

}  // namespace
}  // namespace pvx
