// Taking back what was learned through Core: forgetting the last answer (its question, what it
// leaves in the working copy, and later turns that learn as the literal learning does on the
// files it left), and the base editor's copy and return of the working copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "common/text_file.h"
#include "engine/base_check.h"
#include "engine/working_base.h"
#include "support/engine_fixture.h"
#include "support/literal_learning.h"

namespace pvx::test {
namespace {

class TakingBackTest : public EngineTest {
 protected:
  // A base in which one answer stands twice, in two letter cases.
  void WriteTwiceBase() {
    WriteBase({"Привет", "Как дела?", "ПРИВЕТ", "Хорошо"},
              {"Привет>1-", "дела>2-3-", "заметка", "хорошо>4-1-"});
  }
  bool Sound() {
    size_t faults = 0;
    FindFaults(SplitLines(Sentences()), SplitLines(Keywords()), [&](const Fault&) { ++faults; });
    return faults == 0;
  }
};

TEST_F(TakingBackTest, ForgetAsksThenForgetsEverySentenceEqualToTheLastAnswer) {
  WriteTwiceBase();
  core.SetTranscript(W1251("разговор"));
  core.State().Question = W1251("Как дела?");
  core.State().LastAnswer = W1251("привет");
  window.answers = {true};
  core.ForgetLastAnswer();

  ASSERT_EQ(window.prompts.size(), 1u);
  EXPECT_EQ(window.prompts[0].kind, Prompt::kQuestion);
  EXPECT_EQ(window.prompts[0].text, W1251("Забыть последний ответ «привет» ?"));
  EXPECT_EQ(window.prompts[0].title, "Parlovex");
  EXPECT_EQ(Sentences(), Lines1251({"Как дела?", "Хорошо"}));
  EXPECT_EQ(Keywords(), Lines1251({"дела>1-", "заметка", "хорошо>2-"}));
  EXPECT_EQ(core.State().Question, W1251("Привет"));
  EXPECT_EQ(core.State().LastAnswer, "");
  EXPECT_EQ(core.Transcript(), W1251("разговор"));
  EXPECT_TRUE(Sound());
}

TEST_F(TakingBackTest, ForgetDoesNothingOnNoOrWithoutAnAnswerToForget) {
  const struct {
    const char* what;
    const char* lastAnswer;
    bool asks;
  } cases[] = {
      {"No", "Привет", true},
      {"no last answer", "", false},
      {"an answer that is no sentence of the base (the hint)",
       "Может, cтоит вводить предложения, cодержащие cлова ?...", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTwiceBase();
    const std::string sentences = Sentences(), keywords = Keywords();
    window.prompts.clear();
    window.answers = {false};
    core.State().Question = W1251("Как дела?");
    core.State().LastAnswer = W1251(c.lastAnswer);
    core.ForgetLastAnswer();
    EXPECT_EQ(window.prompts.size(), c.asks ? 1u : 0u);
    EXPECT_EQ(Sentences(), sentences);
    EXPECT_EQ(Keywords(), keywords);
    EXPECT_EQ(core.State().Question, W1251("Как дела?"));
    EXPECT_EQ(core.State().LastAnswer, W1251(c.lastAnswer));
  }
}

// After a conversation and a forgetting, every later turn leaves the files the literal learning
// leaves when it starts from the files the forgetting wrote.
TEST_F(TakingBackTest, LaterTurnsLearnAsTheLiteralLearningDoes) {
  WriteBase({"Привет", "Как дела?", "Хорошо, спасибо", "Что делаешь?"},
            {"Привет>1-", "дела>3-", "делаешь>2-", "Хорошо>4-"});
  core.State().Question = W1251("Здорово");
  window.defaultAnswer = true;
  for (const char* phrase : {"Привет, как дела?", "Хорошо, спасибо", "Читаю книгу"}) Say(phrase);
  const std::string forgotten = core.State().LastAnswer;
  ASSERT_FALSE(forgotten.empty());
  core.ForgetLastAnswer();
  const Lines left = SplitLines(Sentences());
  EXPECT_EQ(std::count(left.begin(), left.end(), forgotten), 0);
  EXPECT_TRUE(Sound());

  TempFolder literal;
  literal.Write("SentList.dat", Sentences());
  literal.Write("WordList.dat", Keywords());
  ConversationState state = core.State();
  for (const char* phrase : {"Давай поговорим о погоде", "Сегодня солнечно", "Привет", "Пока"}) {
    SCOPED_TRACE(phrase);
    Say(phrase);
    state.LastAnswer = core.State().LastAnswer;
    LiteralUpdateBase(literal.path(), state, W1251(phrase));
    EXPECT_EQ(Sentences(), literal.Read("SentList.dat"));
    EXPECT_EQ(Keywords(), literal.Read("WordList.dat"));
    EXPECT_EQ(core.State().Question, state.Question);
  }
}

TEST_F(TakingBackTest, TheEditorsCopyReturnsInOneWrite) {
  WriteTwiceBase();
  WorkingBase copy;
  ASSERT_TRUE(core.CopyWorkingCopy(copy));
  copy.SetSentence(4, W1251("Хорошо!"));
  copy.UnlinkSentence(3, 1);  // хорошо>4-1- loses 1
  copy.ForgetSentences({3});
  // The working copy is untouched until the copy returns.
  EXPECT_EQ(Sentences(), Lines1251({"Привет", "Как дела?", "ПРИВЕТ", "Хорошо"}));

  core.State().LastAnswer = W1251("Хорошо");  // no sentence reads so now
  core.State().Question = W1251("Хорошо");
  ASSERT_TRUE(core.ReplaceWorkingCopy(copy));
  EXPECT_EQ(Sentences(), Lines1251({"Привет", "Как дела?", "Хорошо!"}));
  EXPECT_EQ(Keywords(), Lines1251({"Привет>1-", "дела>2-", "заметка", "хорошо>3-"}));
  EXPECT_EQ(core.State().Question, W1251("Привет"));
  EXPECT_EQ(core.State().LastAnswer, "");
  EXPECT_TRUE(window.prompts.empty());

  // An answer still in the base keeps the conversation where it was.
  core.State().LastAnswer = W1251("как дела?");
  core.State().Question = W1251("как дела?");
  ASSERT_TRUE(core.ReplaceWorkingCopy(copy));
  EXPECT_EQ(core.State().Question, W1251("как дела?"));
}

}  // namespace
}  // namespace pvx::test
