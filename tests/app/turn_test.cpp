// The turn end to end through a fake window: the Russian-letter question, the transcript, the
// reply loop, learning, and a working copy that cannot be read or written.
#include <gtest/gtest.h>

#include <string>

#include "common/cp1251.h"
#include "support/engine_fixture.h"
#include "support/odd_input.h"

namespace pvx::test {
namespace {

const std::string kOpening = W1251(
    "Вас Приветствует программа искусственного интеллекта Parlovex.\r\n -Введите фразу в "
    "окошко ввода и нажмите Enter.");
const std::string kNoRussian =
    W1251("В введенной фразе нет ни одной русской буквы. Отменить ввод ?");
const std::string kHint = W1251("Может, cтоит вводить предложения, cодержащие cлова ?...");

class TurnTest : public EngineTest {
 protected:
  TurnTest() {
    core.SetTranscript(kOpening);
    core.State().Question = W1251("Здорово");
  }
};

TEST_F(TurnTest, OneTurnEndToEnd) {
  WriteBase({"Привет"}, {"Привет>1-"});
  Say("привет, как дела?");
  EXPECT_TRUE(window.prompts.empty());
  EXPECT_EQ(core.Transcript(), kOpening + W1251("\r\n -Привет, как дела?\r\n -Привет"));
  EXPECT_EQ(window.transcript, core.Transcript());
  EXPECT_EQ(Sentences(), W1251("Привет\r\nПривет, как дела?\r\n"));
  EXPECT_EQ(Keywords(), W1251("Привет>1-\r\nЗдорово>2-\r\n"));
  EXPECT_EQ(core.State().Question, W1251("Привет"));
  EXPECT_EQ(core.State().LastAnswer, W1251("Привет"));
  EXPECT_EQ(window.input, "");
  EXPECT_TRUE(window.inputFocused);
  EXPECT_GE(window.transcriptCaretToEnd, 2);

  // The next phrase is learned as a reply to "Привет" and can now be answered from "здорово".
  Say("здорово");
  EXPECT_EQ(core.Transcript().substr(core.Transcript().rfind('\n') + 1),
            W1251(" -Привет, как дела?"));
  EXPECT_EQ(Sentences(), W1251("Привет\r\nПривет, как дела?\r\nЗдорово\r\n"));
  EXPECT_EQ(Keywords(), W1251("Привет>1-3-\r\nЗдорово>2-\r\n"));
}

TEST_F(TurnTest, PhraseWithoutRussianLettersIsCancelledOnYes) {
  WriteBase({"Привет"}, {"Привет>1-"});
  window.answers = {true};
  Say("ok");
  ASSERT_EQ(window.prompts.size(), 1u);
  EXPECT_EQ(window.prompts[0].kind, Prompt::kQuestion);
  EXPECT_EQ(window.prompts[0].text, kNoRussian);
  EXPECT_EQ(window.prompts[0].title, "Parlovex");
  EXPECT_EQ(core.Transcript(), kOpening);
  EXPECT_EQ(window.input, "ok");
  EXPECT_EQ(Sentences(), Lines1251({"Привет"}));
  EXPECT_EQ(core.State().Question, W1251("Здорово"));
}

TEST_F(TurnTest, PhraseWithoutRussianLettersGoesOnAfterNo) {
  const struct {
    const char* typed;
    std::string shown, reply, learned;
  } cases[] = {
      // Two characters stay as typed; "ok" matches no keyword, so any sentence answers.
      {"ok", "ok", W1251("Привет"), "ok"},
      // No words: the hint; the empty phrase is learned as a sentence.
      {"", "", kHint, ""},
      {"123", "123", kHint, "123"},
      {"hello world", "Hello world", W1251("Привет"), "Hello world"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    WriteBase({"Привет"}, {"Привет>1-"});
    core.SetTranscript(kOpening);
    core.State().Question = W1251("Здорово");
    window.prompts.clear();
    window.answers = {false};
    Say(c.typed);
    EXPECT_EQ(window.prompts.size(), 1u);
    EXPECT_EQ(core.Transcript(), kOpening + "\r\n -" + c.shown + "\r\n -" + c.reply);
    EXPECT_EQ(Sentences(), W1251("Привет\r\n") + c.learned + "\r\n");
    EXPECT_EQ(Keywords(), W1251("Привет>1-\r\nЗдорово>2-\r\n"));
    EXPECT_EQ(core.State().Question, c.reply);
  }
}

TEST_F(TurnTest, NoBreakSpaceAloneIsARussianLetter) {
  WriteBase({"Привет"}, {"Привет>1-"});
  window.input = "ok\xA0";
  core.Turn();
  EXPECT_TRUE(window.prompts.empty());
  EXPECT_EQ(core.Transcript(), kOpening + "\r\n -Ok\xA0" + W1251("\r\n -Привет"));
}

TEST_F(TurnTest, ReplyLoopGoesOnToShorterWordsThenToAnySentence) {
  WriteBase({"Про маму", "Про дела", "Иное"}, {"мама>1-", "дела>2-"});
  Say("как дела у мамы");  // мамы matches no line (4 letters, "мама" is 4 and differs)
  EXPECT_EQ(core.State().LastAnswer, W1251("Про дела"));
  random.values = {0.7};  // four sentences now: 2.8 -> 3
  Say("ничего такого");
  EXPECT_EQ(core.State().LastAnswer, W1251("Иное"));
}

TEST_F(TurnTest, TextOutsideTheCodePageIsStoredAsQuestionMarks) {
  WriteBase({"Привет"}, {"Привет>1-"});
  window.input = Utf8ToCp1251("привет \xF0\x9F\x98\x80 мир");  // an emoji
  core.Turn();
  EXPECT_EQ(Sentences(), W1251("Привет\r\nПривет ? мир\r\n"));
  EXPECT_EQ(Keywords(), W1251("Привет>1-\r\nЗдорово>2-\r\n"));
}

TEST_F(TurnTest, MissingWorkingCopyIsAnsweredWithTheHintAndThenCreated) {
  Say("привет");
  EXPECT_EQ(core.State().Question, kHint);
  EXPECT_EQ(Sentences(), W1251("Привет\r\n"));
  EXPECT_EQ(Keywords(), W1251("Здорово>1-\r\n"));
  EXPECT_TRUE(window.prompts.empty());
}

TEST_F(TurnTest, UnreadableWorkingCopyEndsTheTurnBeforeAnythingIsShown) {
  WriteBase({"Привет"}, {});
  std::filesystem::remove(folder / "WordList.dat");
  std::filesystem::create_directory(folder / "WordList.dat");
  Say("привет");
  ASSERT_EQ(window.prompts.size(), 1u);
  EXPECT_EQ(window.prompts[0].kind, Prompt::kError);
  EXPECT_EQ(window.prompts[0].title, "Parlovex");
  EXPECT_EQ(core.Transcript(), kOpening);
  EXPECT_EQ(window.input, W1251("привет"));
  EXPECT_EQ(core.State().Question, W1251("Здорово"));
  EXPECT_EQ(Sentences(), Lines1251({"Привет"}));
}

// Memory running out in a turn is an error box; the files stay as they were and the phrase is
// not learned.
TEST_F(TurnTest, RunningOutOfMemoryIsAnErrorBoxAndTheFilesStay) {
  if (!CanLimitMemory()) GTEST_SKIP() << "the sanitizers reserve too much address space";
  // A keyword list of a million short lines: small on disk, large once split into lines.
  std::string keywords;
  for (int i = 0; i < 1 << 20; ++i) keywords += "k>1-\r\n";
  folder.Write("SentList.dat", W1251("Привет\r\n"));
  folder.Write("WordList.dat", keywords);
  const auto turn = [&] {
    Say("привет, как дела?");
    return window.prompts.size() == 1 && window.prompts[0].kind == Prompt::kError &&
           window.prompts[0].text ==
               W1251(
                   "Не хватило памяти, чтобы обработать фразу. Она не выучена; файлы базы "
                   "остались прежними.") &&
           Keywords() == keywords && Sentences() == W1251("Привет\r\n") &&
           core.State().Question == W1251("Здорово");
  };
  EXPECT_EXIT(RunWithLittleMemory(size_t{24} << 20, turn), ::testing::ExitedWithCode(0), "");
}

TEST_F(TurnTest, AnswerOutsideATurnReadsTheFilesItselfAndWritesNothing) {
  folder.Write("SentList.dat", W1251("Привет\rКак дела?"));
  folder.Write("WordList.dat", W1251("без стрелки\r\nпри>2-"));
  core.ExtrWords(W1251("Приветик"));
  EXPECT_FALSE(core.Answer(W1251("пока")));
  EXPECT_TRUE(core.Answer(W1251("Приветик")));
  EXPECT_EQ(core.State().LastAnswer, W1251("Как дела?"));
  EXPECT_FALSE(core.WorkingCopyHeld());
  EXPECT_EQ(Sentences(), W1251("Привет\rКак дела?"));

  std::filesystem::remove(folder / "WordList.dat");
  std::filesystem::create_directory(folder / "WordList.dat");
  EXPECT_TRUE(core.Answer(W1251("Приветик")));  // ends a reply loop; the box says why
  ASSERT_EQ(window.prompts.size(), 1u);
  EXPECT_EQ(window.prompts[0].kind, Prompt::kError);
}

// A window that turns the sentence list into a folder once the turn has read the working copy.
class SabotagingWindow : public FakeWindow {
 public:
  std::filesystem::path victim;
  void TranscriptCaretToEnd() override {
    FakeWindow::TranscriptCaretToEnd();
    if (victim.empty()) return;
    std::filesystem::remove(victim);
    std::filesystem::create_directory(victim);
    victim.clear();
  }
};

TEST_F(TurnTest, UnwritableWorkingCopyKeepsTheQuestionAndThePhrase) {
  WriteBase({"Привет"}, {"Привет>1-"});
  SabotagingWindow sabotaging;
  sabotaging.victim = folder / "SentList.dat";
  Core other(sabotaging, Places(folder.path()), random);
  other.State().Question = W1251("Здорово");
  sabotaging.input = W1251("привет");
  other.Turn();
  ASSERT_EQ(sabotaging.prompts.size(), 1u);
  EXPECT_EQ(sabotaging.prompts[0].kind, Prompt::kError);
  EXPECT_EQ(other.Transcript(), W1251("\r\n -Привет\r\n -Привет"));
  EXPECT_EQ(sabotaging.input, W1251("Привет"));
  EXPECT_EQ(other.State().Question, W1251("Здорово"));
  EXPECT_EQ(Keywords(), Lines1251({"Привет>1-"}));
  EXPECT_FALSE(other.WorkingCopyHeld());

  // The program goes on: once the file can be written again, the next turn learns.
  std::filesystem::remove(folder / "SentList.dat");
  folder.Write("SentList.dat", Lines1251({"Привет"}));
  other.Turn();
  EXPECT_EQ(Sentences(), Lines1251({"Привет"}));
  EXPECT_EQ(Keywords(), Lines1251({"Привет>1-", "Здорово>1-"}));
}

}  // namespace
}  // namespace pvx::test
