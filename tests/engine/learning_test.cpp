// Learning: the rules of a learning step on hand-made working copies, checked the same way on
// the literal file steps, on memory and on indexed memory; and the working copy's files.
#include "engine/learning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/working_base.h"
#include "support/engine_fixture.h"
#include "support/literal_learning.h"

namespace pvx::test {
namespace {

using Utf8Lines = std::vector<std::string>;

// Converts the UTF-8 lines of a case into the byte strings the base and the files hold.
Lines To1251(const Utf8Lines& lines) {
  Lines out;
  for (const auto& line : lines) out.push_back(W1251(line));
  return out;
}

// One learning step: starting sentence and keyword lines, the question and reply, the flags, and
// what the lines, the change flag and the leftover words must be afterwards.
struct LearnCase {
  const char* name;
  Utf8Lines sentences, keywords;
  std::string question, reply;
  bool importRunning = false, twoKeys = false, repeatCheck = false;
  Utf8Lines wantSentences, wantKeywords;
  // Expected value of Changed(); false where the step learns nothing, such as a question with no
  // word of four letters or an empty question.
  bool touched = true;
  // For "Мама мыла раму" a turn takes раму and мыла and leaves "Мама"; an import with one key
  // takes only раму and leaves "Мама мыла".
  std::string wantWordsLeft = "";  // the words left in the word list, joined by spaces
};

void PrintTo(const LearnCase& c, std::ostream* os) { *os << c.name; }

// Joins the first WordCount words; a WordCount of 0 or -1 gives an empty string.
std::string Joined(const ConversationState& state) {
  std::string out;
  for (int i = 0; i < state.WordCount; ++i) out += (i ? " " : "") + state.Words[i];
  return out;
}

// LastAnswer is the same in every case, so after the step the test can check that it has become
// the question.
ConversationState StateFor(const LearnCase& c) {
  ConversationState state;
  state.Question = W1251(c.question);
  state.LastAnswer = W1251("Следующий вопрос");
  state.ImportRunning = c.importRunning;
  state.TwoKeys = c.twoKeys;
  state.RepeatCheck = c.repeatCheck;
  return state;
}

class LearningRules : public ::testing::TestWithParam<LearnCase> {};

// Each case runs on plain memory, indexed memory and the literal files; the literal run checks
// only the files and the question.
TEST_P(LearningRules, FilesAndStateComeOutAsTheStepsSay) {
  const LearnCase& c = GetParam();
  const Lines wantS = To1251(c.wantSentences), wantK = To1251(c.wantKeywords);

  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "indexed memory" : "memory");
    WorkingBase base;
    // Lines are assigned directly, with no files read, so a line without an end mark cannot arise
    // here.
    base.Assign(To1251(c.sentences), To1251(c.keywords));
    if (indexed) base.BuildIndexes();
    ConversationState state = StateFor(c);
    LearnReply(base, state, W1251(c.reply));
    // Sentences are compared as one joined text, which keeps a reply holding a CR as it was
    // written, while keywords are compared line by line.
    EXPECT_EQ(base.SentenceText(), JoinLines(wantS));
    EXPECT_EQ(base.Keywords(), wantK);
    EXPECT_EQ(base.Changed(), c.touched);
    // The question becomes the former LastAnswer even where nothing was learned.
    EXPECT_EQ(state.Question, W1251("Следующий вопрос"));
    EXPECT_EQ(Joined(state), W1251(c.wantWordsLeft));
  }

  SCOPED_TRACE("literal");
  TempFolder folder;
  folder.Write("SentList.dat", JoinLines(To1251(c.sentences)));
  folder.Write("WordList.dat", JoinLines(To1251(c.keywords)));
  ConversationState state = StateFor(c);
  LiteralUpdateBase(folder.path(), state, W1251(c.reply));
  EXPECT_EQ(folder.Read("SentList.dat"), JoinLines(wantS));
  EXPECT_EQ(folder.Read("WordList.dat"), JoinLines(wantK));
  EXPECT_EQ(state.Question, W1251("Следующий вопрос"));
}

// One sentence and one keyword line linking it by id 1; ids are 1-based positions in the sentence
// list, so the next new reply gets id 2.
const Utf8Lines kSeedS = {"Привет"};
const Utf8Lines kSeedK = {"Привет>1-"};
// Six sentences, so a new reply gets id 7, a number no keyword line in these cases holds yet.
const Utf8Lines kSixS = {"Привет", "a", "b", "c", "d", "e"};

// Cases shown: a reply that equals an existing sentence apart from case reuses the id of the last
// such line; an id already on a keyword's first line is not written again; only that first line is
// extended; a new keyword keeps the question's spelling without signs; a turn makes two passes,
// while an import makes one pass, or two with two keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, LearningRules,
    ::testing::Values(
        LearnCase{"OnlyTheWordOfFourLettersIsAKeyword",
                  kSeedS,
                  kSeedK,
                  "Как дела",
                  "Хорошо",
                  false,
                  false,
                  false,
                  {"Привет", "Хорошо"},
                  {"Привет>1-", "дела>2-"},
                  true,
                  "Как"},
        LearnCase{"NoWordOfFourLettersTouchesNothing", kSeedS, kSeedK, "Да ну", "Хорошо", false,
                  false, false, kSeedS, kSeedK, false, "Да ну"},
        LearnCase{"EmptyQuestionTouchesNothing", kSeedS, kSeedK, "", "Хорошо", false, false, false,
                  kSeedS, kSeedK, false},
        LearnCase{"SentenceEqualButForCaseIsReused",
                  {"Привет", "Хорошо"},
                  kSeedK,
                  "Здорово",
                  "хорошо",
                  false,
                  false,
                  false,
                  {"Привет", "Хорошо"},
                  {"Привет>1-", "Здорово>2-"}},
        LearnCase{"LastOfEqualSentencesGivesTheId",
                  {"a", "b", "Да", "c", "d", "e", "f", "g", "да"},
                  kSeedK,
                  "Здорово",
                  "ДА",
                  false,
                  false,
                  false,
                  {"a", "b", "Да", "c", "d", "e", "f", "g", "да"},
                  {"Привет>1-", "Здорово>9-"}},
        LearnCase{"IdAlreadyOnTheLineIsNotRepeated", kSeedS, kSeedK, "привет", "ПРИВЕТ", false,
                  false, false, kSeedS, kSeedK},
        LearnCase{"IdIsAppendedToTheKeywordsLine",
                  kSixS,
                  kSeedK,
                  "привет",
                  "Новое",
                  false,
                  false,
                  false,
                  {"Привет", "a", "b", "c", "d", "e", "Новое"},
                  {"Привет>1-7-"}},
        LearnCase{"OnlyTheFirstLineOfAKeywordIsExtended",
                  {"Мама", "Папа"},
                  {"Мама>1-", "мама>1-"},
                  "мама",
                  "Новое",
                  false,
                  false,
                  false,
                  {"Мама", "Папа", "Новое"},
                  {"Мама>1-3-", "мама>1-"}},
        LearnCase{"NewKeywordKeepsTheQuestionsSpelling",
                  kSeedS,
                  kSeedK,
                  "ЗдоРово!",
                  "Ну",
                  false,
                  false,
                  false,
                  {"Привет", "Ну"},
                  {"Привет>1-", "ЗдоРово>2-"}},
        LearnCase{"TurnLearnsUnderTheTwoLongestWordsLaterFirstOnATie",
                  kSeedS,
                  kSeedK,
                  "Мама мыла раму",
                  "Новое",
                  false,
                  false,
                  false,
                  {"Привет", "Новое"},
                  {"Привет>1-", "раму>2-", "мыла>2-"},
                  true,
                  "Мама"},
        LearnCase{"ImportWithOneKeyMakesOnePass",
                  kSeedS,
                  kSeedK,
                  "Мама мыла раму",
                  "Новое",
                  true,
                  false,
                  false,
                  {"Привет", "Новое"},
                  {"Привет>1-", "раму>2-"},
                  true,
                  "Мама мыла"},
        LearnCase{"ImportWithTwoKeysAndNoCheckStoresTheReplyTwice",
                  kSeedS,
                  kSeedK,
                  "Мама мыла раму",
                  "Новое",
                  true,
                  true,
                  false,
                  {"Привет", "Новое", "Новое"},
                  {"Привет>1-", "раму>2-", "мыла>3-"},
                  true,
                  "Мама"},
        LearnCase{"ImportWithoutCheckAppendsAnEqualSentence",
                  kSeedS,
                  kSeedK,
                  "Здорово",
                  "привет",
                  true,
                  false,
                  false,
                  {"Привет", "привет"},
                  {"Привет>1-", "Здорово>2-"}},
        LearnCase{"ImportWithCheckReusesAnEqualSentence",
                  kSeedS,
                  kSeedK,
                  "Мама мыла",
                  "привет",
                  true,
                  true,
                  true,
                  kSeedS,
                  {"Привет>1-", "мыла>1-", "Мама>1-"}},
        LearnCase{"LinkedInTheFirstPassLeavesTheSecondKeywordsLineAlone",
                  {"Привет", "Новое"},
                  {"Привет>2-", "мама>1-"},
                  "Привет мама",
                  "новое",
                  false,
                  false,
                  false,
                  {"Привет", "Новое"},
                  {"Привет>2-", "мама>1-"}},
        LearnCase{"LinkedInTheFirstPassStillGivesANewKeywordItsLine",
                  {"Привет", "Новое"},
                  {"Привет>2-"},
                  "Привет мама",
                  "Новое",
                  false,
                  false,
                  false,
                  {"Привет", "Новое"},
                  {"Привет>2-", "мама>2-"}},
        LearnCase{"EmptyReplyIsAnEmptySentence",
                  kSeedS,
                  kSeedK,
                  "Здорово",
                  "",
                  false,
                  false,
                  false,
                  {"Привет", ""},
                  {"Привет>1-", "Здорово>2-"}},
        LearnCase{"EmptyReplyReusesTheLastEmptyLine",
                  {"", "Привет", ""},
                  kSeedK,
                  "Здорово",
                  "",
                  false,
                  false,
                  false,
                  {"", "Привет", ""},
                  {"Привет>1-", "Здорово>3-"}},
        // A line without ids is extended but does not end the search; a line without ">"
        // stays as it is, in its place.
        LearnCase{"OddLinesAreHandledLikeTheStepsSay",
                  kSixS,
                  {"без стрелки", "Привет>", "привет>1-xy", "ПРИВЕТ>3-"},
                  "Привет",
                  "Новое",
                  false,
                  false,
                  false,
                  {"Привет", "a", "b", "c", "d", "e", "Новое"},
                  {"без стрелки", "Привет>7-", "привет>1-xy7-", "ПРИВЕТ>3-"}},
        // "xy7" is read as 0, and ">7" after a second ">" as 0 too: neither is the id 7.
        LearnCase{"IdTextsAreReadByTheirLeadingNumber",
                  {"Привет", "a", "b", "c", "d", "e", "Новое"},
                  {"привет>1-xy7-", "мама>1->7-"},
                  "Привет мама",
                  "Новое",
                  false,
                  false,
                  false,
                  {"Привет", "a", "b", "c", "d", "e", "Новое"},
                  {"привет>1-xy7-7-", "мама>1->7-7-"}},
        // A CR inside a reply is written as it came; reading the file back splits the line.
        LearnCase{"ReplyHoldingACrIsWrittenAsItCame",
                  kSeedS,
                  kSeedK,
                  "Здорово",
                  "a\rb",
                  true,
                  false,
                  false,
                  {"Привет", "a\rb"},
                  {"Привет>1-", "Здорово>2-"}},
        LearnCase{"SecondPassReadsTheCrReplyAsTwoLines",
                  kSeedS,
                  kSeedK,
                  "Здорово друг",
                  "a\rb",
                  false,
                  false,
                  false,
                  {"Привет", "a", "b", "a\rb"},
                  {"Привет>1-", "Здорово>2-", "друг>4-"}},
        LearnCase{"LeadingZerosNameTheSameId",
                  {"Привет", "a", "b", "c", "d", "e", "Новое"},
                  {"привет>007-"},
                  "Привет",
                  "Новое",
                  false,
                  false,
                  false,
                  {"Привет", "a", "b", "c", "d", "e", "Новое"},
                  {"привет>007-"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The working copy's files through Core.

class WorkingCopyFiles : public EngineTest {};

// The loop removes both files each time, so the first pass starts with no files and the second
// with two zero-byte files; both must read as empty lists, and the first learning step writes
// sentence 1 and its keyword.
TEST_F(WorkingCopyFiles, MissingOrZeroByteFilesAreEmptyListsAndLearningCreatesThem) {
  for (bool zeroBytes : {false, true}) {
    SCOPED_TRACE(zeroBytes ? "zero bytes" : "missing");
    std::filesystem::remove(folder / "SentList.dat");
    std::filesystem::remove(folder / "WordList.dat");
    if (zeroBytes) WriteBase({}, {});
    core.State().Question = W1251("Здорово");
    core.Learn(W1251("Привет"));
    EXPECT_EQ(Sentences(), Lines1251({"Привет"}));
    EXPECT_EQ(Keywords(), Lines1251({"Здорово>1-"}));
    EXPECT_TRUE(window.prompts.empty());
  }
}

TEST_F(WorkingCopyFiles, LastLineWithoutEndMarkGetsOneAndLoneCrBecomesCrLf) {
  folder.Write("SentList.dat", W1251("Привет\rПока"));
  folder.Write("WordList.dat", W1251("Привет>1-2-"));
  core.State().Question = W1251("Здорово");
  core.Learn(W1251("пока"));
  EXPECT_EQ(Sentences(), Lines1251({"Привет", "Пока"}));
  EXPECT_EQ(Keywords(), Lines1251({"Привет>1-2-", "Здорово>2-"}));
}

// "Да ну" has no word of four letters, so nothing is written; the sentence file without an end
// mark shows there was no rewrite, yet the question still moves on to LastAnswer.
TEST_F(WorkingCopyFiles, StepThatLearnsNothingLeavesTheFilesAsTheyWere) {
  folder.Write("SentList.dat", W1251("Привет"));  // no end mark: a rewrite would add one
  folder.Write("WordList.dat", W1251("Привет>1-"));
  core.State().Question = W1251("Да ну");
  core.State().LastAnswer = W1251("Привет");
  core.Learn(W1251("Пока"));
  EXPECT_EQ(Sentences(), W1251("Привет"));
  EXPECT_EQ(Keywords(), W1251("Привет>1-"));
  EXPECT_EQ(core.State().Question, W1251("Привет"));
}

// A folder in place of the keyword file makes the read fail: one error prompt, the sentence file
// is left untouched, and the question does not move on, unlike after a successful step.
TEST_F(WorkingCopyFiles, UnreadableFileIsAnErrorAndNothingIsWritten) {
  WriteBase({"Привет"}, {});
  std::filesystem::remove(folder / "WordList.dat");
  std::filesystem::create_directory(folder / "WordList.dat");
  core.State().Question = W1251("Здорово");
  core.State().LastAnswer = W1251("Привет");
  core.Learn(W1251("Пока"));
  ASSERT_EQ(window.prompts.size(), 1u);
  EXPECT_EQ(window.prompts[0].kind, Prompt::kError);
  EXPECT_EQ(window.prompts[0].title, "Parlovex");
  EXPECT_EQ(Sentences(), Lines1251({"Привет"}));
  EXPECT_EQ(core.State().Question, W1251("Здорово"));
}

// The hold reads both files first; the sentence file then becomes a folder, so the write at
// release fails, the release returns false with one error prompt, and the hold ends anyway.
TEST_F(WorkingCopyFiles, UnwritableCopyKeepsTheOldFilesAndTheQuestion) {
  WriteBase({"Привет"}, {"Привет>1-"});
  ASSERT_TRUE(core.HoldWorkingCopy(false));
  // The sentence list turns into a folder after it was read: it cannot be replaced.
  std::filesystem::remove(folder / "SentList.dat");
  std::filesystem::create_directory(folder / "SentList.dat");
  core.State().Question = W1251("Здорово");
  core.Learn(W1251("Пока"));
  EXPECT_FALSE(core.ReleaseWorkingCopy());
  ASSERT_EQ(window.prompts.size(), 1u);
  EXPECT_EQ(window.prompts[0].kind, Prompt::kError);
  EXPECT_EQ(Keywords(), Lines1251({"Привет>1-"}));
  EXPECT_FALSE(core.WorkingCopyHeld());
}

// While the copy is held, all three steps stay in memory; the first files "Пока" as sentence 2,
// the later ones reuse it, and "Как" is too short to become a keyword.
TEST_F(WorkingCopyFiles, HeldCopyIsWrittenOnceAtRelease) {
  WriteBase({"Привет"}, {"Привет>1-"});
  ASSERT_TRUE(core.HoldWorkingCopy(true));
  for (const char* pair : {"Здорово", "Как дела", "Мама мыла раму"}) {
    core.State().Question = W1251(pair);
    core.Learn(W1251("Пока"));
  }
  EXPECT_EQ(Sentences(), Lines1251({"Привет"}));  // nothing on disk yet
  ASSERT_TRUE(core.ReleaseWorkingCopy());
  EXPECT_EQ(Sentences(), Lines1251({"Привет", "Пока"}));
  EXPECT_EQ(Keywords(), Lines1251({"Привет>1-", "Здорово>2-", "дела>2-", "раму>2-", "мыла>2-"}));
}

}  // namespace
}  // namespace pvx::test
