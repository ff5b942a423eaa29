// Undo and new dialogue: the transcript, Question and the status-bar panels; the base stays.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/engine_fixture.h"

namespace pvx::test {
namespace {

// kGreeting is the first transcript line; kOpening adds the instruction line, and the tests expect
// the transcript to equal it after ResetDialogue or an accepted NewDialogue.
const std::string kGreeting =
    W1251("Вас Приветствует программа искусственного интеллекта Parlovex.");
const std::string kOpening =
    kGreeting + W1251("\r\n -Введите фразу в окошко ввода и нажмите Enter.");

using PanelLog = std::vector<std::pair<int, bool>>;

class UndoTest : public EngineTest {
 protected:
  UndoTest() {
    // Sentence ids are 1-based: Привет is 1 and Как дела? is 2, and each keyword line points at
    // one of them by that id.
    WriteBase({"Привет", "Как дела?"}, {"Привет>1-", "дела>2-"});
    core.ResetDialogue();
  }
};

// Undo with only the opening lines left changes no text, yet it still empties the input line,
// moves the transcript caret to the end once and logs panel 3 set then cleared.
TEST_F(UndoTest, UndoRightAfterResetCutsNothing) {
  window.input = "abc";
  core.UndoLast();
  EXPECT_EQ(core.Transcript(), kOpening);
  EXPECT_EQ(core.State().Question, W1251("Привет"));
  EXPECT_EQ(window.input, "");
  EXPECT_EQ(window.transcriptCaretToEnd, 1);
  EXPECT_EQ(window.panelLog, (PanelLog{{3, true}, {3, false}}));
}

TEST_F(UndoTest, EachUndoTakesBackOneExchangeUntilTheOpeningLines) {
  Say("привет");    // reply: Привет
  Say("как дела");  // reply: Как дела?
  const std::string afterTwo = core.Transcript();
  const std::string sentences = Sentences(), keywords = Keywords();
  // Every utterance, the user's or the program's, is its own line begun with CR LF and ' -', so
  // two exchanges add four lines.
  ASSERT_EQ(afterTwo, kOpening + W1251("\r\n -Привет\r\n -Привет\r\n -Как дела\r\n -Как дела?"));

  // One undo drops the last two lines and takes the Question from the last line left.
  core.UndoLast();
  EXPECT_EQ(core.Transcript(), kOpening + W1251("\r\n -Привет\r\n -Привет"));
  EXPECT_EQ(window.transcript, core.Transcript());
  EXPECT_EQ(core.State().Question, W1251("Привет"));       // the first turn's reply
  EXPECT_EQ(core.State().LastAnswer, W1251("Как дела?"));  // untouched

  core.UndoLast();
  EXPECT_EQ(core.Transcript(), kOpening);
  EXPECT_EQ(core.State().Question, W1251("Привет"));  // the instruction line stands for it

  // With only the opening left, a further undo changes nothing.
  core.UndoLast();
  EXPECT_EQ(core.Transcript(), kOpening);
  // What the exchanges taught stays in the working copy.
  EXPECT_EQ(Sentences(), sentences);
  EXPECT_EQ(Keywords(), keywords);
}

// A line without the ' -' mark comes before the instruction and no exchange follows, so undo cuts
// back to the greeting alone and the Question keeps the value set just before.
TEST_F(UndoTest, StartupLinesWithoutAnExchangeAreCutToTheGreeting) {
  core.SetTranscript(kGreeting + W1251("\r\nНастройки восстановлены.\r\n -Введите фразу в окошко "
                                       "ввода и нажмите Enter."));
  core.State().Question = W1251("Здорово");
  core.UndoLast();
  EXPECT_EQ(core.Transcript(), kGreeting);
  EXPECT_EQ(core.State().Question, W1251("Здорово"));
}

TEST_F(UndoTest, EmptyLastUtteranceGivesAnEmptyQuestionThatTeachesNothing) {
  // After the undo the last line left is ' -' with no text, so the Question is empty and the next
  // phrase adds no sentence to the base.
  core.SetTranscript(kOpening + W1251("\r\n -Привет\r\n -\r\n -Да\r\n -Привет"));
  core.UndoLast();
  EXPECT_EQ(core.State().Question, "");
  Say("Новое");
  EXPECT_EQ(Sentences(), Lines1251({"Привет", "Как дела?"}));
}

TEST_F(UndoTest, NewDialogueAsksAndResetsOnlyOnYes) {
  Say("привет");
  window.input = W1251("недописанное");
  const std::string transcript = core.Transcript();
  const ConversationState before = core.State();

  window.answers = {false};
  core.NewDialogue();
  ASSERT_EQ(window.prompts.size(), 1u);
  EXPECT_EQ(window.prompts[0].text, W1251("Начать новый диалог ?"));
  EXPECT_EQ(window.prompts[0].title, "Parlovex");
  EXPECT_EQ(core.Transcript(), transcript);
  EXPECT_EQ(core.State().Question, before.Question);
  EXPECT_EQ(core.State().LastAnswer, before.LastAnswer);
  // Declining still logs panel 2 set then cleared.
  EXPECT_EQ(window.panelLog, (PanelLog{{2, true}, {2, false}}));

  window.answers = {true};
  // Setting -1 lets the check below see that the reset moves the input caret to 1.
  window.inputCaret = -1;
  core.NewDialogue();
  EXPECT_EQ(core.Transcript(), kOpening);
  EXPECT_EQ(window.transcript, kOpening);
  EXPECT_EQ(core.State().Question, W1251("Привет"));
  EXPECT_EQ(core.State().LastAnswer, "");
  EXPECT_EQ(window.input, W1251("недописанное"));  // the input line's text stays
  EXPECT_EQ(window.inputCaret, 1);
  // panelLog is not cleared between calls, so each NewDialogue adds its own pair of entries.
  EXPECT_EQ(window.panelLog, (PanelLog{{2, true}, {2, false}, {2, true}, {2, false}}));
}

}  // namespace
}  // namespace pvx::test
