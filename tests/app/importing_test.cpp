// The import dialog's Start button and the import procedure, through a fake window and a fake
// import dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/core_fixture.h"
#include "support/odd_input.h"

namespace pvx {
namespace {

using test::CoreFixture;
using test::FakeImportDialog;
using test::Prompt;
using test::W1251;

// Windows-1251 lines, each followed by CR LF.
std::string Lines1251(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (auto line : lines) out += W1251(line) + "\r\n";
  return out;
}

const std::string kOpening = W1251(
    "Вас Приветствует программа искусственного интеллекта Parlovex.\r\n -Введите фразу в окошко "
    "ввода и нажмите Enter.");

class ImportTest : public ::testing::Test, public CoreFixture {
 protected:
  void SetUp() override {
    StoredBase("BaseDefault", Lines1251({"Привет", "Учёба"}), Lines1251({"Привет>1-2-"}));
    // The working copy holds something learned since the last save.
    dir.Write("SentList.dat", Lines1251({"Привет", "Учёба", "Несохранённое"}));
    dir.Write("WordList.dat", Lines1251({"Привет>1-2-", "выученное>3-"}));
    core.State().BaseName = "Default";
    core.State().Question = W1251("Здорово");
    core.State().LastAnswer = W1251("Учёба");
  }

  ImportStartOutcome Start(std::string_view nameUtf8, bool twoKeys = true,
                           bool repeatCheck = true) {
    return core.StartImport(dialog, dir / "dialogue.txt", W1251(nameUtf8), twoKeys, repeatCheck);
  }

  std::vector<std::pair<Prompt::Kind, std::string>> Prompts() const {
    std::vector<std::pair<Prompt::Kind, std::string>> out;
    for (const auto& p : window.prompts) out.emplace_back(p.kind, p.text + " | " + p.title);
    return out;
  }

  FakeImportDialog dialog;
};

const std::string kSaveQuestion = W1251("Сохранить изменения текущей базы [Default] ? | Parlovex");
const std::string kLoadQuestion = W1251("Загрузить новую базу? | Parlovex");
const std::string kExistsQuestion =
    W1251("База с таким именем уже существует. Дополнить? | Импорт диалога");

TEST_F(ImportTest, NewBaseFromUtf8FileEveryStepInOrder) {
  dir.Write("dialogue.txt", "Привет, друг!\r\n- Хорошо\r\n\r\nКак погода?\r\nСолнечно");
  window.answers = {false, true};  // do not save the current base; load the new one

  EXPECT_EQ(Start("Новая"), ImportStartOutcome::Imported);

  EXPECT_EQ(Prompts(),
            (std::vector<std::pair<Prompt::Kind, std::string>>{
                {Prompt::kQuestion, kSaveQuestion}, {Prompt::kQuestion, kLoadQuestion}}));
  // The seed comes first; two keywords and the repeat check were on. The dash rule keeps the
  // space after the hyphen.
  const std::string sentences = Lines1251({"Привет", " Хорошо", "Солнечно"});
  const std::string keywords = Lines1251({"Привет>1-2-", "друг>2-", "погода>3-"});
  EXPECT_EQ(dir.Read("BaseНовая/SentList.dat"), sentences);
  EXPECT_EQ(dir.Read("BaseНовая/WordList.dat"), keywords);
  // Loaded as the current base, which the settings file does not learn of.
  EXPECT_EQ(core.State().BaseName, W1251("Новая"));
  EXPECT_EQ(window.caption, W1251("Parlovex - [Новая]"));
  EXPECT_EQ(dir.Read("SentList.dat"), sentences);
  EXPECT_EQ(dir.Read("WordList.dat"), keywords);
  EXPECT_FALSE(dir.Exists("PVX.ini"));
  EXPECT_EQ(dir.Read("BaseDefault/SentList.dat"), Lines1251({"Привет", "Учёба"}));

  // The dialog: busy from the start, disabled by the count, labels final, closed.
  EXPECT_EQ(dialog.busy, (std::vector<bool>{true, false}));
  EXPECT_EQ(dialog.total, W1251("Всего строк: 5"));
  EXPECT_TRUE(dialog.disabled);
  ASSERT_FALSE(dialog.progress.empty());
  EXPECT_EQ(dialog.progress.back(), W1251("Обработано: 5"));
  EXPECT_TRUE(dialog.closed);
  EXPECT_GE(window.processEvents, 2);

  // The reset; the input line keeps the last answer learned.
  const ConversationState& s = core.State();
  EXPECT_EQ(s.Question, W1251("Привет"));
  EXPECT_EQ(s.LastAnswer, "");
  EXPECT_EQ(window.transcript, kOpening);
  EXPECT_EQ(window.input, W1251("Солнечно"));
  EXPECT_FALSE(s.ImportRunning);
  EXPECT_TRUE(s.TwoKeys);
  EXPECT_TRUE(s.RepeatCheck);
}

TEST_F(ImportTest, SavingBeforeTheImportKeepsWhatWasLearned) {
  dir.Write("dialogue.txt", Lines1251({"Привет", "Здравствуй"}));
  window.answers = {true, false};  // save the current base; do not load the new one
  ASSERT_EQ(Start("Новая"), ImportStartOutcome::Imported);
  EXPECT_EQ(dir.Read("BaseDefault/SentList.dat"), Lines1251({"Привет", "Учёба", "Несохранённое"}));
  EXPECT_EQ(dir.Read("BaseDefault/WordList.dat"), Lines1251({"Привет>1-2-", "выученное>3-"}));
  // After No the working copy keeps the imported content; the current base keeps its name.
  EXPECT_EQ(dir.Read("SentList.dat"), Lines1251({"Привет", "Здравствуй"}));
  EXPECT_EQ(dir.Read("WordList.dat"), Lines1251({"Привет>1-2-"}));
  EXPECT_EQ(core.State().BaseName, "Default");
  EXPECT_EQ(window.caption, "Parlovex");
}

TEST_F(ImportTest, AppendsToAnExistingBaseFoundInAnyLetterCase) {
  const std::string oldSent = Lines1251({"Привет", "Кошка"});
  const std::string oldWords = Lines1251({"Привет>1-", "кошка>2-"});
  StoredBase("baseСтарая", oldSent, oldWords);
  dir.Write("dialogue.txt",
            W1251("Кошка спит\r\nКошка\r\n-----\r\nСобака лает громко\r\nКошка\r\n"));
  window.answers = {true, false, false};  // append; do not save; do not load

  EXPECT_EQ(Start("СТАРАЯ", /*twoKeys=*/false, /*repeatCheck=*/false),
            ImportStartOutcome::Imported);

  EXPECT_EQ(Prompts(), (std::vector<std::pair<Prompt::Kind, std::string>>{
                           {Prompt::kWarning, kExistsQuestion},
                           {Prompt::kQuestion, kSaveQuestion},
                           {Prompt::kQuestion, kLoadQuestion}}));
  // One keyword per pair (the later of two equally long words) and no search for equal
  // sentences: "Кошка" is added twice.
  EXPECT_EQ(dir.Read("baseСтарая/SentList.dat"), Lines1251({"Привет", "Кошка", "Кошка", "Кошка"}));
  EXPECT_EQ(dir.Read("baseСтарая/WordList.dat"),
            Lines1251({"Привет>1-", "кошка>2-3-", "громко>4-"}));
  EXPECT_FALSE(dir.Exists("BaseСТАРАЯ"));
  // The staging copies hold the base as it was.
  EXPECT_EQ(dir.Read("SentList.bk1"), oldSent);
  EXPECT_EQ(dir.Read("WordList.bk1"), oldWords);
  EXPECT_EQ(core.State().BaseName, "Default");
  EXPECT_FALSE(core.State().TwoKeys);
  EXPECT_FALSE(core.State().RepeatCheck);
  EXPECT_EQ(window.input, W1251("Кошка"));
}

TEST_F(ImportTest, DecliningToAppendChangesNothing) {
  StoredBase("BaseСтарая", "a\r\n", "b\r\n");
  dir.Write("dialogue.txt", Lines1251({"Вопрос первый", "Ответ"}));
  window.answers = {false};
  EXPECT_EQ(Start("Старая"), ImportStartOutcome::Declined);
  EXPECT_EQ(
      Prompts(),
      (std::vector<std::pair<Prompt::Kind, std::string>>{{Prompt::kWarning, kExistsQuestion}}));
  EXPECT_EQ(dir.Read("BaseСтарая/SentList.dat"), "a\r\n");
  EXPECT_EQ(dir.Read("SentList.dat"), Lines1251({"Привет", "Учёба", "Несохранённое"}));
  EXPECT_FALSE(dir.Exists("SentList.bk1"));
  EXPECT_TRUE(dialog.busy.empty());
  EXPECT_FALSE(dialog.closed);
  EXPECT_EQ(core.State().Question, W1251("Здорово"));
}

TEST_F(ImportTest, StartChecksEndTheActionWithoutImporting) {
  dir.Write("dialogue.txt", Lines1251({"Вопрос первый", "Ответ"}));
  dir.Write("BaseФайл", "not a folder");
  std::filesystem::create_directory(dir / "folder.txt");
  const std::string cannotRead = W1251("Не могу прочитать файл.");
  const std::string badName = W1251(
      "Недопустимое имя базы. Имя не может содержать символы \"/\" и \"\\\" и не может быть "
      "\".\" или \"..\".");
  struct Case {
    const char* name;
    std::optional<std::filesystem::path> file;
    std::string nameBox;
    ImportStartOutcome outcome;
    std::string error;  // the error box's text, if one is shown
  } cases[] = {
      {"no file chosen", std::nullopt, "X", ImportStartOutcome::NoFile, ""},
      {"file does not exist", dir / "missing.txt", "X", ImportStartOutcome::CannotRead, cannotRead},
      {"a folder is no file", dir / "folder.txt", "X", ImportStartOutcome::Failed, ""},
      {"slash", dir / "dialogue.txt", "a/b", ImportStartOutcome::BadName, badName},
      {"backslash", dir / "dialogue.txt", "a\\b", ImportStartOutcome::BadName, badName},
      {"dot", dir / "dialogue.txt", ".", ImportStartOutcome::BadName, badName},
      {"dot dot", dir / "dialogue.txt", "..", ImportStartOutcome::BadName, badName},
      {"a file holds the name", dir / "dialogue.txt", W1251("Файл"), ImportStartOutcome::Failed,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.prompts.clear();
    EXPECT_EQ(core.StartImport(dialog, c.file, c.nameBox, true, true), c.outcome);
    if (c.error.empty()) {
      EXPECT_TRUE(window.prompts.empty());
    } else {
      ASSERT_EQ(window.prompts.size(), 1u);
      EXPECT_EQ(window.prompts[0].kind, Prompt::kError);
      EXPECT_EQ(window.prompts[0].text, c.error);
      EXPECT_EQ(window.prompts[0].title, W1251("Импорт диалога"));
    }
  }
  EXPECT_FALSE(dir.Exists("BaseX"));
  EXPECT_FALSE(dir.Exists("Basea"));
  EXPECT_FALSE(dir.Exists("Base."));
  EXPECT_TRUE(dialog.busy.empty());
  EXPECT_EQ(dir.Read("SentList.dat"), Lines1251({"Привет", "Учёба", "Несохранённое"}));
}

TEST_F(ImportTest, EmptyNameAndEmptyFileMakeTheBareSeedBase) {
  dir.Write("dialogue.txt", "");
  window.answers = {false, true};
  window.input = W1251("набранное");
  EXPECT_EQ(Start(""), ImportStartOutcome::Imported);
  EXPECT_EQ(dir.Read("Base/SentList.dat"), Lines1251({"Привет"}));
  EXPECT_EQ(dir.Read("Base/WordList.dat"), Lines1251({"Привет>1-"}));
  EXPECT_EQ(dialog.total, W1251("Всего строк: 0"));
  EXPECT_EQ(dialog.progress.back(), W1251("Обработано: 0"));
  EXPECT_EQ(core.State().BaseName, "");
  EXPECT_EQ(window.caption, "Parlovex - []");
  EXPECT_EQ(window.input, W1251("набранное"));  // nothing learned, the input line as it was
  EXPECT_EQ(window.transcript, kOpening);
}

TEST_F(ImportTest, ProgressFollowsTheClockNotEveryPair) {
  std::string file;
  constexpr int kPairs = 20000;
  for (int i = 0; i < kPairs; ++i) {
    std::string word = "keyword";  // a keyword of its own for every question
    for (int n = i; n > 0; n /= 26) word += static_cast<char>('a' + n % 26);
    file += "Question " + word + "\r\nAnswer\r\n";
  }
  dir.Write("dialogue.txt", file);
  window.answers = {false, false};
  ASSERT_EQ(Start("Большая", false, false), ImportStartOutcome::Imported);
  EXPECT_EQ(dialog.progress.back(), W1251("Обработано: 40000"));
  // A few updates a second at most, each with its pending events processed.
  EXPECT_LT(dialog.progress.size(), 100u);
  EXPECT_LT(window.processEvents, 102);
  EXPECT_EQ(window.input, "Answer");
}

TEST_F(ImportTest, TargetThatCannotBeReadIsNotReplaced) {
  // The target's sentence list cannot be copied into the working copy (it is a folder here).
  std::filesystem::create_directories(dir / "BaseСломанная" / "SentList.dat");
  dir.Write("BaseСломанная/WordList.dat", Lines1251({"Привет>1-"}));
  dir.Write("dialogue.txt", Lines1251({"Вопрос первый", "Ответ"}));
  window.answers = {true, false};  // append; do not save
  EXPECT_EQ(Start("Сломанная"), ImportStartOutcome::Imported);
  ASSERT_EQ(window.prompts.size(), 3u);
  EXPECT_EQ(window.prompts[2].kind, Prompt::kError);
  EXPECT_EQ(window.prompts[2].title, W1251("Импорт диалога"));
  EXPECT_EQ(dir.Read("BaseСломанная/WordList.dat"), Lines1251({"Привет>1-"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "BaseСломанная" / "SentList.dat"));
  EXPECT_TRUE(dialog.closed);
  EXPECT_EQ(dialog.busy.back(), false);
  EXPECT_FALSE(core.State().ImportRunning);
  // The working copy is the current base again, not half of the target.
  EXPECT_EQ(dir.Read("SentList.dat"), Lines1251({"Привет", "Учёба"}));
  EXPECT_EQ(dir.Read("WordList.dat"), Lines1251({"Привет>1-2-"}));
  EXPECT_EQ(core.State().BaseName, "Default");
  EXPECT_EQ(window.transcript, kOpening);
}

TEST_F(ImportTest, SeedThatCannotBeWrittenLeavesTheWorkingCopyAsItWas) {
  // The keyword list cannot be replaced (a folder holds its name); the sentence list was.
  std::filesystem::remove(dir / "WordList.dat");
  std::filesystem::create_directory(dir / "WordList.dat");
  dir.Write("dialogue.txt", Lines1251({"Вопрос первый", "Ответ"}));
  window.answers = {false};  // do not save
  EXPECT_EQ(Start("Новая"), ImportStartOutcome::Imported);
  ASSERT_EQ(window.prompts.size(), 2u);
  EXPECT_EQ(window.prompts[1].kind, Prompt::kError);
  EXPECT_EQ(dir.Read("SentList.dat"), Lines1251({"Привет", "Учёба", "Несохранённое"}));
  EXPECT_FALSE(dir.Exists("BaseНовая/SentList.dat"));
  EXPECT_TRUE(dialog.closed);
  EXPECT_FALSE(core.State().ImportRunning);
}

TEST_F(ImportTest, DialogueFileGoneBeforeTheCountIsReportedAndNothingStored) {
  dir.Write("dialogue.txt", Lines1251({"Вопрос первый", "Ответ"}));
  window.answers = {false, false};  // do not save; do not load
  ASSERT_EQ(Start("Новая"), ImportStartOutcome::Imported);
  // The next import's file passes the Start check, then disappears before it is read.
  window.prompts.clear();
  window.answers = {false};  // do not save
  std::filesystem::remove(dir / "dialogue.txt");
  core.Importing(dir / "dialogue.txt", W1251("Новая"), 1, dialog, true, true);
  ASSERT_EQ(window.prompts.size(), 2u);
  EXPECT_EQ(window.prompts[1].kind, Prompt::kError);
  EXPECT_EQ(window.prompts[1].text, W1251("Не могу прочитать файл."));
  EXPECT_EQ(dir.Read("BaseНовая/SentList.dat"), Lines1251({"Привет", "Ответ"}));
  EXPECT_EQ(dir.Read("SentList.dat"), Lines1251({"Привет", "Учёба"}));
}

// A guessed encoding is told in a box of the dialog's title before learning, and the text is
// learned as what it holds.
TEST_F(ImportTest, GuessedEncodingIsToldInAWarningBox) {
  dir.Write("dialogue.txt", "\xEF\xBB\xBF" + Lines1251({"Как погода сегодня?", "Солнечно"}));
  window.answers = {false, false};  // do not save; do not load
  ASSERT_EQ(Start("Новая"), ImportStartOutcome::Imported);
  const std::string notice = W1251(
      "Файл начинается с метки UTF-8, но его текст не в кодировке UTF-8: он прочитан как текст "
      "в кодировке Windows-1251. | Импорт диалога");
  EXPECT_EQ(Prompts(), (std::vector<std::pair<Prompt::Kind, std::string>>{
                           {Prompt::kQuestion, kSaveQuestion},
                           {Prompt::kWarningBox, notice},
                           {Prompt::kQuestion, kLoadQuestion}}));
  EXPECT_EQ(dir.Read("BaseНовая/SentList.dat"), Lines1251({"Привет", "Солнечно"}));
}

// A book's overruled declaration is told in the same box, before learning.
TEST_F(ImportTest, BookDecodingIsToldInAWarningBox) {
  dir.Write("book.fb2", W1251("<FictionBook><body><p>— Как погода сегодня?</p><p>— Солнечно."
                              "</p></body></FictionBook>"));
  window.answers = {false, false};  // do not save; do not load
  ASSERT_EQ(core.StartImport(dialog, dir / "book.fb2", W1251("Новая"), true, true),
            ImportStartOutcome::Imported);
  const std::string notice = W1251(
      "В файле нет XML-объявления кодировки, а значит, он в кодировке UTF-8, но его текст не в "
      "ней: он прочитан как текст в кодировке Windows-1251. | Импорт диалога");
  const auto prompts = Prompts();
  EXPECT_NE(std::find(prompts.begin(), prompts.end(), std::pair{Prompt::kWarningBox, notice}),
            prompts.end());
  EXPECT_EQ(dir.Read("BaseНовая/SentList.dat"), Lines1251({"Привет", "Солнечно."}));
}

// A named pipe that nobody writes to is not waited on: it reads as an empty dialogue.
TEST_F(ImportTest, NamedPipeWithoutAWriterIsNotWaitedOn) {
  ASSERT_EQ(::mkfifo((dir / "dialogue.txt").c_str(), 0600), 0);
  window.answers = {false, false};  // do not save; do not load
  ASSERT_EQ(Start("Новая"), ImportStartOutcome::Imported);
  EXPECT_EQ(Prompts(),
            (std::vector<std::pair<Prompt::Kind, std::string>>{
                {Prompt::kQuestion, kSaveQuestion}, {Prompt::kQuestion, kLoadQuestion}}));
  EXPECT_EQ(dir.Read("BaseНовая/SentList.dat"), Lines1251({"Привет"}));
}

// Memory running out during an import is an error box; the stored bases stay as they were and
// the working copy is the current base again.
TEST_F(ImportTest, RunningOutOfMemoryIsAnErrorBoxAndTheBasesStay) {
  if (!test::CanLimitMemory()) GTEST_SKIP() << "the sanitizers reserve too much address space";
  StoredBase("BaseЦель", Lines1251({"Привет", "Цель"}), Lines1251({"Привет>1-"}));
  window.answers = {true, false};  // append; do not save
  const auto import = [&] {
    const ImportStartOutcome outcome =
        core.StartImport(dialog, "/dev/zero", W1251("Цель"), true, true);
    const std::string error = W1251(
        "Не хватило памяти для импорта этого файла. Импорт прерван, базы остались прежними. | "
        "Импорт диалога");
    return outcome == ImportStartOutcome::Imported &&
           Prompts() ==
               std::vector<std::pair<Prompt::Kind, std::string>>{
                   {Prompt::kWarning, kExistsQuestion},
                   {Prompt::kQuestion, kSaveQuestion},
                   {Prompt::kError, error}} &&
           dir.Read("BaseЦель/SentList.dat") == Lines1251({"Привет", "Цель"}) &&
           dir.Read("BaseЦель/WordList.dat") == Lines1251({"Привет>1-"}) &&
           dir.Read("SentList.dat") == Lines1251({"Привет", "Учёба"}) && dialog.closed &&
           !core.State().ImportRunning;
  };
  EXPECT_EXIT(test::RunWithLittleMemory(size_t{96} << 20, import), ::testing::ExitedWithCode(0),
              "");
}

}  // namespace
}  // namespace pvx
